/*
 * Supplies the inputs and the measuring tools for tests of an HTML page. One builder fills the
 * page data with plausible figures from a repeatable number stream, another fills the same
 * structure with hostile strings. A small scanner then lists the start tags of a finished page,
 * and a counter finds how often a text occurs in it. A separate generator writes an access log and
 * keeps the totals expected from it alongside.
 */
#include "htmlhilfen.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <map>

namespace {

// A fixed stream of numbers, so that every run draws the same page.
class Wuerfel {
public:
    // Multiplies and adds modulo 2^64, where the unsigned overflow is intended. The low bits of
    // such a generator repeat quickly, so the shift drops 33 of them before the remainder is
    // taken. The result lies below bis, which must not be zero.
    std::uint64_t Naechste(std::uint64_t bis) {
        zustand_ = zustand_ * 6364136223846793005ULL + 1442695040888963407ULL;
        return (zustand_ >> 33) % bis;
    }

private:
    std::uint64_t zustand_ = 20261214;
};

// The cast to unsigned char is needed because std::tolower is undefined for negative values, which
// bytes of UTF-8 text can have as plain char.
std::string Kleinbuchstaben(std::string_view text) {
    std::string klein(text);
    for (char& c : klein) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return klein;
}

}  // namespace

// Each draw moves the one generator on, so adding, removing or reordering a draw changes all
// figures after it. The two draws inside std::min may run in either order, since the minimum is
// the same. Clients, hours and overall sums are added up from the same downloads and therefore
// agree.
Seitendaten Beispieldaten() {
    using namespace std::chrono;
    Seitendaten daten;
    daten.Logs = {{"/var/log/netzkamm/access.log", 412'337'104},
                  {"/var/log/netzkamm/access.log.1", 398'112'876},
                  {"/var/log/netzkamm/access.log.2.gz", 41'907'331}};
    daten.Grenze = 1'000'000;
    daten.Erstellt = "16.12.2026, 08:15:02";
    daten.VerlaufJe = Einteilung::Stunde;

    const local_seconds anfang = local_days{2026y / December / 14};
    constexpr int stunden = 48;
    Wuerfel wuerfel;
    // an office: quiet at night, busy from eight to five
    std::array<std::int64_t, stunden> uebrige{}, gelistet{};
    for (int h = 0; h < stunden; ++h) {
        const int tagesstunde = h % 24;
        const bool buero = tagesstunde >= 8 && tagesstunde < 17;
        const bool randzeit = tagesstunde == 7 || tagesstunde == 17 || tagesstunde == 18;
        const std::int64_t grund = buero ? 2'100'000'000 : randzeit ? 700'000'000 : 60'000'000;
        // Adds up to half of the base again: hour 31 is seven o'clock on the second day and gets
        // from 700'000'000 to just under 1'050'000'000 bytes.
        uebrige[static_cast<std::size_t>(h)] = grund + static_cast<std::int64_t>(wuerfel.Naechste(grund / 2));
    }

    const std::array<std::string_view, 9> adressen = {
        "http://download.example.org/iso/debian-12.5.0-amd64-DVD-1.iso",
        "https://updates.example.com/pakete/office-2026-x64.msi",
        "http://cdn.example.net/videos/schulung-teil-3.mp4",
        "https://objects.example-cdn.net/bucket-7f3a9c/releases/2026/12/build-48213/artifacts/"
        "installer-full-offline-x86_64-setup.exe",
        "http://mirror.example.de/ubuntu/pool/main/l/linux/linux-firmware_20261201_all.deb",
        "https://dateien.example.com/freigabe/Jahresabschluss_2026_final_v3.zip",
        "http://media.example.org/podcast/folge-112.mp3",
        "https://store.example.net/spiele/patch-1.4.2.pak",
        "http://software.example.org/treiber/grafik-31.0.15.5222.exe"};
    const std::array<std::string_view, 26> clients = {
        "10.0.0.17", "10.0.0.23", "10.0.0.5",   "10.0.0.42", "10.0.0.8",  "10.0.0.31", "10.0.0.12",
        "10.0.0.77", "10.0.0.64", "10.0.0.3",   "10.0.0.19", "10.0.0.55", "10.0.0.26", "10.0.0.90",
        "10.0.1.4",  "10.0.1.9",  "10.0.1.15",  "10.0.1.33", "10.0.1.61", "10.0.1.72", "10.0.1.80",
        "10.0.2.2",  "10.0.2.7",  "2001:db8:0:17::4a", "10.0.2.11", "10.0.2.40"};
    for (int i = 0; i < 620; ++i) {
        // most just over the limit, a few of several gigabytes
        const std::uint64_t art = wuerfel.Naechste(100);
        // Starts one byte above Grenze, so even a draw of 0 is over the limit. The 70 of 100 small
        // ones end at 10'000'000 bytes.
        std::int64_t groesse = 1'000'001 + static_cast<std::int64_t>(wuerfel.Naechste(art < 70   ? 9'000'000
                                                                                      : art < 98 ? 180'000'000
                                                                                                 : 4'700'000'000));
        int h = static_cast<int>(wuerfel.Naechste(stunden));
        // Three of four downloads move into office hours of their own day: h = 30 becomes 24 + 8 +
        // 0 to 8, so 32 to 40, which stays inside the 48 hours.
        if (wuerfel.Naechste(4) != 0) h = (h / 24) * 24 + 8 + static_cast<int>(wuerfel.Naechste(9));
        // who fetches much does so often: the first clients are drawn most
        const auto client = std::min(wuerfel.Naechste(clients.size()), wuerfel.Naechste(clients.size()));
        const local_seconds zeit = anfang + hours(h) + seconds(wuerfel.Naechste(3600));
        daten.Downloads.push_back({groesse, ZeitText(zeit), std::string(clients[client]),
                                   std::string(adressen[wuerfel.Naechste(adressen.size())])});
        gelistet[static_cast<std::size_t>(h)] += groesse;
    }
    std::ranges::stable_sort(daten.Downloads, std::greater{}, &SeitenDownload::Groesse);
    daten.AnzahlDownloads = static_cast<std::int64_t>(daten.Downloads.size());

    std::map<std::string, SeitenClient> jeClient;
    for (const SeitenDownload& download : daten.Downloads) {
        SeitenClient& client = jeClient[download.Client];
        client.Client = download.Client;
        ++client.Downloads;
        client.BytesUeberGrenze += download.Groesse;
    }
    for (auto& [name, client] : jeClient) daten.Clients.push_back(client);
    // The map delivered the clients in order of name, and the stable sort keeps that order among
    // equal sums.
    std::ranges::stable_sort(daten.Clients, std::greater{}, &SeitenClient::BytesUeberGrenze);

    for (int h = 0; h < stunden; ++h) {
        const auto i = static_cast<std::size_t>(h);
        daten.Verlauf.push_back({anfang + hours(h), gelistet[i], uebrige[i]});
        daten.Kennzahlen.BytesGesamt += gelistet[i] + uebrige[i];
        daten.Kennzahlen.BytesUeberGrenze += gelistet[i];
    }
    daten.Kennzahlen.Zeilennummer = 1'284'553;
    daten.ZeitVon = ZeitText(anfang + seconds(7));
    daten.ZeitBis = ZeitText(anfang + hours(stunden) - seconds(9));
    return daten;
}

// Puts the hostile strings into names, times, clients and addresses alike, while the figures still
// add up: the four downloads, the two clients and the first amounts in Verlauf each come to 9'000
// bytes, and the other 1'000 make 10'000.
Seitendaten FeindlicheDaten() {
    using namespace std::chrono;
    const std::string adresse(FeindlicheAdresse), client(FeindlicherClient);
    // Hostile text stands at both ends, so shortening the middle or either end still leaves some
    // of it. The bare quotes could each close an attribute value.
    const std::string langeAdresse = adresse + std::string(150, 'a') + adresse + "\"'" + adresse;
    const std::string langerClient = client + std::string(60, 'b') + client;
    Seitendaten daten;
    daten.Logs = {{adresse, 1234}, {client, std::nullopt}, {langeAdresse, 99}};
    daten.ZeitVon = client;
    daten.ZeitBis = adresse;
    daten.Erstellt = client;
    daten.Grenze = 1000;
    daten.Kennzahlen = {4, 10'000, 9'000};
    daten.AnzahlDownloads = 4;
    const local_seconds anfang = local_days{2026y / December / 14};
    // The rows are three hours apart, which leaves a gap that Beispieldaten never has.
    daten.Verlauf = {{anfang, 5'000, 500}, {anfang + hours(3), 4'000, 500}};
    daten.Clients = {{client, 2, 5'000}, {langerClient, 2, 4'000}};
    // The last address contains no character that HTML escaping would change, so only a look at
    // its scheme can keep it from becoming a link. The third row has an empty time.
    daten.Downloads = {{3'000, client, client, adresse},
                       {2'500, adresse, langerClient, langeAdresse},
                       {2'000, "", adresse, client},
                       {1'500, "", client, "javascript:alert(1)"}};
    return daten;
}

// Returns start tags in page order, without nesting or text. Attribute values stay as written,
// with entities undecoded, and repeated attributes are all kept.
std::vector<HtmlElement> HtmlElemente(std::string_view html) {
    std::vector<HtmlElement> elemente;
    auto istLeer = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; };
    std::size_t i = 0;
    while ((i = html.find('<', i)) != std::string_view::npos) {
        if (html.substr(i, 4) == "<!--") {
            const std::size_t ende = html.find("-->", i + 4);
            // An unclosed comment swallows the rest, and the next search from the end stops the
            // loop.
            i = ende == std::string_view::npos ? html.size() : ende + 3;
            continue;
        }
        if (i + 1 >= html.size() || !std::isalpha(static_cast<unsigned char>(html[i + 1]))) {
            ++i;  // an end tag, the doctype, or a lone "<" in text
            continue;
        }
        HtmlElement element;
        std::size_t j = i + 1;
        while (j < html.size() && !istLeer(html[j]) && html[j] != '/' && html[j] != '>') ++j;
        element.name = Kleinbuchstaben(html.substr(i + 1, j - i - 1));
        while (j < html.size() && html[j] != '>') {
            if (istLeer(html[j]) || html[j] == '/') {
                ++j;
                continue;
            }
            // A stray "=" yields an empty name but is itself consumed below, so each pass moves j
            // forward.
            const std::size_t nameAnfang = j;
            while (j < html.size() && !istLeer(html[j]) && html[j] != '/' && html[j] != '>' && html[j] != '=') ++j;
            std::string name = Kleinbuchstaben(html.substr(nameAnfang, j - nameAnfang));
            std::string wert;
            while (j < html.size() && istLeer(html[j])) ++j;
            // Without "=" the value stays empty, so a bare attribute looks the same as one set to
            // "".
            if (j < html.size() && html[j] == '=') {
                ++j;
                while (j < html.size() && istLeer(html[j])) ++j;
                if (j < html.size() && (html[j] == '"' || html[j] == '\'')) {
                    // Only the same kind of quote ends the value, so "a>b" stays whole. If it is
                    // missing, the value runs to the end of the page.
                    const std::size_t ende = html.find(html[j], j + 1);
                    const std::size_t bis = ende == std::string_view::npos ? html.size() : ende;
                    wert = std::string(html.substr(j + 1, bis - j - 1));
                    j = std::min(bis + 1, html.size());
                } else {
                    const std::size_t anfang = j;
                    while (j < html.size() && !istLeer(html[j]) && html[j] != '>') ++j;
                    wert = std::string(html.substr(anfang, j - anfang));
                }
            }
            element.attribute.emplace_back(std::move(name), std::move(wert));
        }
        i = j;
        // The content of these elements is not markup, so a "<" inside a script must not count as
        // a tag. The scan resumes at the end tag, which the main loop passes over.
        for (std::string_view roh : {"style", "script", "title", "textarea"})
            if (element.name == roh) {
                // pages and the browser's DOM write their tags in lower case
                const std::size_t ende = html.find("</" + std::string(roh), i);
                i = ende == std::string_view::npos ? html.size() : ende;
            }
        elemente.push_back(std::move(element));
    }
    return elemente;
}

// Counts without overlap: "aa" occurs once in "aaa". gesucht must not be empty, or the search
// would never advance.
std::size_t Vorkommen(std::string_view text, std::string_view gesucht) {
    std::size_t anzahl = 0;
    for (std::size_t i = text.find(gesucht); i != std::string_view::npos; i = text.find(gesucht, i + gesucht.size()))
        ++anzahl;
    return anzahl;
}

// Writes lines in time order: five small ones an hour, then a large one at minute 55 of every
// third hour. One day gives 24 hours, 8 of them with a download. Only large ones enter the sums,
// so the expected values suit a limit between 5'023 and 5'000'000 bytes. As the date is 14 + tag,
// tage may be at most 18 to stay within December.
Stundenlog StundenlogErzeugen(int tage) {
    Stundenlog log;
    std::map<std::string, std::int64_t> ueberGrenze;
    char zeile[256];
    for (int tag = 0; tag < tage; ++tag)
        for (int stunde = 0; stunde < 24; ++stunde) {
            ++log.stunden;
            for (int i = 0; i < 5; ++i) {
                std::snprintf(zeile, sizeof zeile,
                              "10.0.0.%d - - [%02d/Dec/2026:%02d:%02d:00 +0100] \"GET http://www.example.com/seite%d.html "
                              "HTTP/1.1\" 200 %d \"-\" \"-\"\n",
                              i + 1, 14 + tag, stunde, 10 * i, i, 1000 * (i + 1) + stunde);
                log.text += zeile;
            }
            if (stunde % 3 != 0) continue;
            ++log.stundenMitDownload;
            const std::string client = "10.0.0." + std::to_string(stunde % 5 + 1);
            const int groesse = 5000000 + 100000 * tag + 1000 * stunde;
            std::snprintf(zeile, sizeof zeile,
                          "%s - - [%02d/Dec/2026:%02d:55:00 +0100] \"GET http://dl.example.org/paket-%d-%d.iso "
                          "HTTP/1.1\" 200 %d \"-\" \"-\"\n",
                          client.c_str(), 14 + tag, stunde, tag, stunde, groesse);
            log.text += zeile;
            ueberGrenze[client] += groesse;
        }
    for (const auto& [client, bytes] : ueberGrenze)
        if (bytes > log.spitzenBytes) log.spitzenClient = client, log.spitzenBytes = bytes;
    return log;
}
