/*
 * Decides what can be done with a list entry or with dropped paths, and supplies the texts for it.
 * The functions keep no state: the menu builders derive each item's text and whether it is enabled
 * from the entry and two flags, using the address check and the day text found here. Carrying out
 * a chosen command is left to the caller, who gets it as a Befehl value.
 */
#include "eintragsaktionen.h"

#include <algorithm>
#include <system_error>

#include "anzeigetexte.h"
#include "kleinbuchstaben.h"

namespace {

bool Gleich(std::string_view a, std::string_view b) noexcept {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Klein(x) == Klein(y); });
}

}  // namespace

bool ImBrowserOeffenbar(std::string_view adresse) noexcept {
    const std::size_t doppelpunkt = adresse.find("://");
    if (doppelpunkt == std::string_view::npos) return false;
    const std::string_view schema = adresse.substr(0, doppelpunkt);
    if (!Gleich(schema, "http") && !Gleich(schema, "https") && !Gleich(schema, "ftp")) return false;
    std::string_view rest = adresse.substr(doppelpunkt + 3);
    std::string_view zugang = rest.substr(0, rest.find_first_of("/?#"));
    if (const std::size_t at = zugang.rfind('@'); at != std::string_view::npos) zugang.remove_prefix(at + 1);
    // an IPv6 host stands in brackets, with colons of its own
    const std::string_view host =
        zugang.starts_with('[') ? zugang.substr(0, zugang.find(']')) : zugang.substr(0, zugang.find(':'));
    // a space or a control byte makes no address a browser could be given
    return !host.empty() && host != "[" &&
           std::none_of(adresse.begin(), adresse.end(), [](char c) { return static_cast<unsigned char>(c) <= ' ' || c == '\x7f'; });
}

std::vector<std::filesystem::path> GezogeneLogs(const std::vector<std::filesystem::path>& gezogen) {
    std::vector<std::filesystem::path> logs;
    for (const std::filesystem::path& pfad : gezogen) {
        std::error_code fehler;
        // With an error code a missing or unreadable path does not throw here; it counts as no
        // folder and stays in the list as a log.
        if (!std::filesystem::is_directory(pfad, fehler)) {
            logs.push_back(pfad);
            continue;
        }
        std::vector<std::filesystem::path> dateien;
        // A folder that cannot be opened gives an end iterator and so adds nothing.
        for (const auto& eintrag : std::filesystem::directory_iterator(pfad, fehler))
            if (eintrag.is_regular_file(fehler)) dateien.push_back(eintrag.path());
        // Sorts within this folder only, so the dropped items keep their own order. Names compare
        // by character, not by number: "access.log.10" comes before "access.log.2".
        std::sort(dateien.begin(), dateien.end(),
                  [](const auto& a, const auto& b) { return a.filename().native() < b.filename().native(); });
        logs.insert(logs.end(), dateien.begin(), dateien.end());
    }
    return logs;
}

std::string TagTextDeutsch(std::chrono::local_days tag) {
    // Midnight of the day is formatted in full and cut at the comma, so the date looks the same as
    // in the tool tip.
    const std::string text = ZeitTextDeutsch(Zeitpunkt(tag, {}));
    return text.substr(0, text.find(','));
}

std::string Tooltiptext(const Download& eintrag) {
    std::string text(eintrag.Client);
    if (eintrag.Zeit) text += (text.empty() ? "" : ", ") + ZeitTextDeutsch(eintrag.Zeit);
    return text;
}

namespace {

// The run's page, offered once the run has ended.
Menuepunkt BerichtPunkt(bool laeuft, bool trennlinieDavor) {
    return {Befehl::BerichtSpeichern, "Bericht speichern…", {}, nullptr, !laeuft, trennlinieDavor};
}

}  // namespace

// Items that do not apply to the entry stay in place, greyed out. Only the filter changes the set:
// one item to show everything replaces the two that narrow the list, giving six items instead of
// seven.
std::vector<Menuepunkt> Kontextmenue(const Download& eintrag, bool gefiltert, bool laeuft) {
    const bool client = !eintrag.Client.empty();
    std::vector<Menuepunkt> punkte;
    punkte.push_back({Befehl::EintragKopieren, "Eintrag kopieren", {}, "Strg+C", true, false});
    punkte.push_back({Befehl::AdresseKopieren, "Adresse kopieren", {}, nullptr, true, false});
    punkte.push_back(
        {Befehl::AdresseOeffnen, "Adresse im Browser öffnen", {}, nullptr, ImBrowserOeffenbar(eintrag.Adresse), false});
    punkte.push_back({Befehl::ClientKopieren, "Client kopieren", {}, nullptr, client, true});
    if (gefiltert) {
        punkte.push_back({Befehl::AlleZeigen, "Alle Downloads zeigen", {}, nullptr, true, false});
    } else {
        punkte.push_back({Befehl::NurClient, "Nur Downloads von ", std::string(eintrag.Client), nullptr, client, false});
        std::string tag;
        // Rounds down to the day by the log's wall clock, as Listenfilter::Passt does, so the item
        // names the day the filter will match. Without a time the text stays empty and the item is
        // greyed out.
        if (eintrag.Zeit) tag = TagTextDeutsch(std::chrono::floor<std::chrono::days>(eintrag.Zeit.Wanduhr()));
        punkte.push_back({Befehl::NurTag, "Nur Downloads vom ", std::move(tag), nullptr, eintrag.Zeit.Vorhanden(), false});
    }
    punkte.push_back(BerichtPunkt(laeuft, true));
    return punkte;
}

// The only item needs no separator, as nothing stands above it.
std::vector<Menuepunkt> KontextmenueOhneEintrag(bool laeuft) {
    return {BerichtPunkt(laeuft, false)};
}
