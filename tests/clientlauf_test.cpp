#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "auswertung.h"
#include "clienttabelle.h"
#include "testhilfen.h"

namespace {

// Counts per client as the report does: through NurClients, where the run
// fills the table itself, or line by line through ZeileGelesen.
class ClientSenke final : public Senke {
public:
    explicit ClientSenke(bool nurClients) : nurClients_(nurClients) {}
    ClientTabelle tabelle;

    bool JedeZeile() const override { return true; }
    ClientTabelle* NurClients() override { return nurClients_ ? &tabelle : nullptr; }
    void ZeileGelesen(const Download& zeile, bool gelistet) override { tabelle.Zeile(zeile.Client, zeile.Groesse, gelistet); }
    void Aufnehmen(const Download&) override {}
    void ZaehlerGeaendert(const Zaehler&) override {}

private:
    bool nurClients_;
};

// The run's counters, then every client in the report's order, one a line.
std::string Ergebnis(const std::vector<std::string>& logs, bool nurClients, const Verteilung& verteilung) {
    TempOrdner ordner;
    std::vector<Logquelle> quellen;
    for (std::size_t i = 0; i < logs.size(); ++i) quellen.push_back(DateiQuelle(ordner.Datei("log" + std::to_string(i), logs[i])));
    ClientSenke senke(nurClients);
    std::atomic<bool> abbruch{false};
    const Zaehler z = Auswertung(quellen, 1000000, abbruch, senke, {}, verteilung);
    std::string text = std::to_string(z.Zeilennummer) + " " + std::to_string(z.BytesGesamt) + " " +
                       std::to_string(z.BytesUeberGrenze) + " " + std::to_string(z.ZeilenOhneAnfrage) + "\n";
    senke.tabelle.Ordnen();
    senke.tabelle.FuerJeden([&](const ClientZahlen& c) {
        text += std::string(c.Client) + " " + std::to_string(c.Anfragen) + " " + std::to_string(c.BytesGesamt) + " " +
                std::to_string(c.Downloads) + " " + std::to_string(c.BytesUeberGrenze) + "\n";
    });
    return text;
}

std::string Zeile(const std::string& client, const std::string& groesse, int nummer = 0) {
    return client + " - - [15/Dec/2026:00:00:10 +0100] \"GET http://example.com/" + std::to_string(nummer) +
           " HTTP/1.1\" 200 " + groesse + "\n";
}

// A file's lines cut on many threads give the figures per client and the
// counters of the lines one after another, sums held at their bounds in the
// same order.
TEST(Clientlauf, WieZeileFuerZeile) {
    const std::string hoechste = std::to_string(std::numeric_limits<std::int64_t>::max());
    std::string gemischt;
    for (int i = 0; i < 20000; ++i) {
        if (i % 113 == 5)
            gemischt += "#Fields: kein Eintrag\n";
        else if (i % 89 == 3)
            gemischt += "1765792800.123 87 10.0.0.1 TCP_MISS/200 " + std::to_string(2000000 + i) + " GET http://squid/" +
                        std::to_string(i) + " - HIER_DIRECT/- -\r\n";
        else
            gemischt += Zeile("10.0." + std::to_string(i % 251) + "." + std::to_string(i % 7),
                              std::to_string(i % 97 == 0 ? 1000001 + i : 100 + i % 1000), i);
    }
    // a client at the bound, then below zero, whose figures depend on the order
    std::string grenzen;
    for (int i = 0; i < 3000; ++i)
        grenzen += Zeile("10.9.9." + std::to_string(i % 3), i % 4 == 0 ? hoechste : i % 4 == 1 ? "-" + hoechste : "-42", i);
    std::string lang;
    for (int i = 0; i < 5000; ++i)
        lang += Zeile(i % 2 ? "2001:db8:85a3::8a2e:370:" + std::to_string(i % 50) : "arbeitsplatz-" + std::to_string(i % 40) + ".example.org",
                      std::to_string(i % 11 == 0 ? 3000000 : i), i);
    const std::string gestreamt =
        "10.0.0.9 - - [x] \"GET http://strom/" + std::string(200000, 'b') + " HTTP/1.1\" 200 8000000\r\n";

    const struct {
        const char* name;
        std::vector<std::string> logs;
    } faelle[] = {
        {"gemischt", {gemischt}},
        {"anDenGrenzen", {grenzen}},
        {"langeClients", {lang}},
        {"zeileLaengerAlsBlock", {lang.substr(0, 20000) + gestreamt + gemischt + gestreamt}},
        {"mehrereLogs", {grenzen, lang, gemischt}},
        // a Ctrl-Z ends its file, and the line before it there; what follows is no part of it
        {"ctrlZ", {lang + "10.0.0.1 - - [x] \"GET http://z/ HTTP/1.1\" 200 5000000\x1a" + gemischt, grenzen}},
        {"ctrlZVorLangerZeile", {gemischt + "\x1a" + gestreamt + lang}},
        {"leererLog", {"", gemischt}},
    };
    for (const auto& fall : faelle) {
        const std::string einer = Ergebnis(fall.logs, false, {1});
        for (const Verteilung verteilung : {Verteilung{2, 1}, Verteilung{4, 100}, Verteilung{3, 4000}, Verteilung{16}}) {
            SCOPED_TRACE(std::string(fall.name) + " mit " + std::to_string(verteilung.Faeden) + " Fäden, Stücke von " +
                         std::to_string(verteilung.Stueckgroesse) + " Byte");
            EXPECT_EQ(Ergebnis(fall.logs, true, verteilung), einer);
        }
    }
}

}  // namespace
