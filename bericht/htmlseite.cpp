/*
 * Builds the whole HTML report as one string and writes it to a stream in a single call.
 * HtmlSeiteSchreiben puts down the frame and the style sheet, then has one function per section
 * append to the same string: head, key figures, traffic chart, clients, downloads. The order of
 * these calls is the order on the page. Text from outside, such as log names, clients and
 * addresses, goes through HtmlMaskieren, directly or by way of MitteGekuerzt and
 * GekuerztesElement, while numbers and fixed words are appended as they are. The chart is inline
 * SVG computed here, so the page needs no script and loads nothing else.
 */
#include "htmlseite.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "anzeigetexte.h"
#include "zahltext.h"

namespace {

using namespace std::chrono;

// Length of the valid UTF-8 sequence that begins the bytes; 0 where none does.
std::size_t Utf8Laenge(std::string_view bytes) {
    // The first byte is read unchecked, so the bytes must not be empty; the callers loop only
    // while something is left.
    const auto c = static_cast<unsigned char>(bytes[0]);
    if (c < 0x80) return 1;
    std::size_t n = 0;
    unsigned char unten = 0x80, oben = 0xBF;  // the second byte's range
    // C0 and C1 are left out because they could only begin overlong forms of ASCII; bytes 80 to BF
    // are continuation bytes and begin nothing.
    if (c >= 0xC2 && c <= 0xDF)
        n = 2;
    else if (c >= 0xE0 && c <= 0xEF)
        n = 3;
    else if (c >= 0xF0 && c <= 0xF4)
        n = 4;
    else
        return 0;
    if (c == 0xE0) unten = 0xA0;  // no overlong forms
    if (c == 0xED) oben = 0x9F;   // no surrogates
    if (c == 0xF0) unten = 0x90;
    if (c == 0xF4) oben = 0x8F;  // nothing above U+10FFFF
    // Has to come before bytes[1] is read: a sequence cut off at the end, such as a lone C3,
    // counts as invalid.
    if (bytes.size() < n) return 0;
    const auto zweites = static_cast<unsigned char>(bytes[1]);
    if (zweites < unten || zweites > oben) return 0;
    for (std::size_t i = 2; i < n; ++i)
        if ((static_cast<unsigned char>(bytes[i]) & 0xC0) != 0x80) return 0;
    return n;
}

// One character of outside bytes: a valid UTF-8 sequence, or a single byte
// that is none.
std::size_t ZeichenLaenge(std::string_view bytes) { return std::max<std::size_t>(Utf8Laenge(bytes), 1); }

// Where the first `anzahl` characters end.
std::size_t NachZeichen(std::string_view bytes, std::size_t anzahl) {
    // Returns a byte offset for use with substr. With fewer than `anzahl` characters it stops at
    // the end, and since Utf8Laenge checks the remaining length, the offset cannot pass
    // bytes.size().
    std::size_t i = 0;
    for (; i < bytes.size() && anzahl > 0; --anzahl) i += ZeichenLaenge(bytes.substr(i));
    return i;
}

// Steps through the bytes exactly as NachZeichen does, so a count from here can be turned back
// into an offset there. Both must keep the same idea of a character, including an invalid byte
// counting as one.
std::size_t Zeichenzahl(std::string_view bytes) {
    std::size_t anzahl = 0;
    for (std::size_t i = 0; i < bytes.size(); ++anzahl) i += ZeichenLaenge(bytes.substr(i));
    return anzahl;
}

// Longer than vorne + hinten characters: shortened in the middle to "…".
void MitteGekuerzt(std::string& aus, std::string_view bytes, std::size_t vorne, std::size_t hinten) {
    const std::size_t anzahl = Zeichenzahl(bytes);
    // The ellipsis takes a character itself, so a text just one over vorne + hinten stays whole.
    // With 40 and 30, a text of 71 characters is unchanged, and one of 72 becomes 40 + 1 + 30 =
    // 71.
    if (anzahl <= vorne + hinten + 1) {
        HtmlMaskieren(aus, bytes);
        return;
    }
    HtmlMaskieren(aus, bytes.substr(0, NachZeichen(bytes, vorne)));
    aus += "…";
    // The subtraction cannot wrap, because anzahl is greater than vorne + hinten + 1 here. Both
    // cuts fall between characters, so neither half begins or ends inside a UTF-8 sequence.
    HtmlMaskieren(aus, bytes.substr(NachZeichen(bytes, anzahl - hinten)));
}

// An element holding outside text shortened in the middle, the whole text
// (within a cap) in its title.
void GekuerztesElement(std::string& aus, std::string_view element, std::string_view klasse, std::string_view bytes,
                       std::size_t vorne, std::size_t hinten, std::size_t titelHoechstens) {
    // element and klasse are written unescaped and must be fixed names from the code; only `bytes`
    // may come from outside.
    aus += '<';
    aus += element;
    if (!klasse.empty()) {
        aus += " class=\"";
        aus += klasse;
        aus += '"';
    }
    // Decides as MitteGekuerzt does, so that the title appears exactly when the visible text is
    // shortened; the two conditions have to change together. Counting within the first vorne +
    // hinten + 2 characters is enough to tell: for 24 and 16, 41 characters get no title and 42
    // do.
    if (Zeichenzahl(bytes.substr(0, NachZeichen(bytes, vorne + hinten + 2))) > vorne + hinten + 1) {
        aus += " title=\"";
        // The cap counts bytes written after escaping, not characters, so a text full of & or <
        // reaches it sooner.
        HtmlMaskieren(aus, bytes, titelHoechstens);
        aus += '"';
    }
    aus += '>';
    MitteGekuerzt(aus, bytes, vorne, hinten);
    aus += "</";
    aus += element;
    aus += '>';
}

std::string Punkte(std::int64_t wert) { return Tausenderpunkte(GanzzahlText(wert)); }

// A total of zero, as in a run without traffic, must not be divided by. The part is converted
// before it is multiplied by 100, so a large byte count cannot overflow the integer.
std::string AnteilText(std::int64_t teil, std::int64_t ganzes) {
    if (ganzes <= 0) return "0.00 %";
    return ProzentText(static_cast<long double>(teil) * 100 / static_cast<long double>(ganzes));
}

// Used for SVG coordinates and CSS widths, which need a point as the decimal sign. snprintf takes
// that sign from the C locale, so LC_NUMERIC must be one that uses a point.
std::string Dezimal(double wert, int stellen) {
    char puffer[32];
    std::snprintf(puffer, sizeof puffer, "%.*f", stellen, wert);
    return puffer;
}

// Goes into the style element unescaped. The class names and ids have to match those the writers
// below emit. The narrow screen layout addresses the cells of the downloads table by position
// (nth-child), so a change of column order in DownloadsSchreiben needs one here too; it is limited
// to screens so that a narrow printout keeps its ordinary table.
const char* const Stil = R"(
:root{--teal:#008080;--teal-dunkel:#006666;--hell:#a8d5d5;--linie:#dde6e6;--text:#1e2a2a;--grau:#5d6d6d;--zeile:#f3f8f8}
*{box-sizing:border-box}
html{-webkit-text-size-adjust:100%;text-size-adjust:100%}
body{margin:0;background:#fff;color:var(--text);font:15px/1.5 system-ui,"Segoe UI","DejaVu Sans",Roboto,sans-serif}
main{max-width:1200px;margin:0 auto;padding:28px 36px 48px}
header{border-bottom:3px solid var(--teal);padding-bottom:14px}
h1{margin:0 0 12px;font-size:1.55rem;font-weight:600;color:var(--teal-dunkel)}
h2{margin:34px 0 12px;padding-bottom:4px;font-size:1.15rem;font-weight:600;border-bottom:1px solid var(--linie)}
.kopf{display:grid;grid-template-columns:max-content 1fr;gap:3px 18px;margin:0}
.kopf dt{color:var(--grau)}
.kopf dd{margin:0;overflow-wrap:anywhere}
.logs{margin:0;padding:0;list-style:none}
.logs li{display:inline}
.logs li+li::before{content:", "}
.kennzahlen{margin:26px 0 4px;font-size:1.2rem}
.kennzahlen .gruppe{white-space:nowrap}
.kennzahlen .zahl{color:var(--teal);font-weight:700;font-size:1.75rem;font-variant-numeric:tabular-nums;white-space:nowrap}
.unter{margin:0;color:var(--grau)}
.diagramm{overflow-x:auto}
.diagramm svg{display:block;width:100%;min-width:760px;height:auto}
.diagramm text{fill:var(--grau);font-size:14px}
.diagramm .tag{fill:var(--text);font-weight:600}
.diagramm .raster{stroke:var(--linie);stroke-width:1}
.diagramm .achse{stroke:#9aabab;stroke-width:1}
rect.gelistet{fill:var(--teal)}
rect.uebrige{fill:var(--hell)}
.legende{margin:8px 0 0;padding:0;list-style:none;color:var(--grau);font-size:.9rem}
.legende li{display:inline-block;margin-right:22px}
.legende .feld{display:inline-block;width:12px;height:12px;margin-right:6px;vertical-align:-1px}
.feld.gelistet{background:var(--teal)}
.feld.uebrige{background:var(--hell)}
.tabelle{overflow-x:auto}
table{width:100%;border-collapse:collapse;font-size:.94rem;font-variant-numeric:tabular-nums}
th,td{padding:5px 10px;text-align:left;vertical-align:top;border-bottom:1px solid var(--linie)}
thead th{color:var(--grau);font-weight:600;font-size:.9rem;border-bottom:2px solid var(--teal);white-space:nowrap}
tbody tr:nth-child(even){background:var(--zeile)}
.zahl{text-align:right;white-space:nowrap}
.nr{color:var(--grau)}
.adresse{overflow-wrap:anywhere;min-width:16em}
.client{overflow-wrap:break-word}
.balkenfeld{width:45%;min-width:120px}
.balken{height:14px;margin-top:4px;background:var(--teal);min-width:2px}
.leer{color:var(--grau)}
footer{margin-top:40px;color:var(--grau);font-size:.85rem}
*{-webkit-print-color-adjust:exact;print-color-adjust:exact}
@media (max-width:700px){
main{padding:16px 10px 32px}
h1{font-size:1.3rem}
.kopf{grid-template-columns:1fr;gap:0}
.kopf dd{margin-bottom:6px}
.logs li{display:block}
.logs li+li::before{content:none}
.kennzahlen{font-size:1.05rem}
.kennzahlen .gruppe{display:block;white-space:normal}
.kennzahlen .zahl{font-size:1.4rem}
th,td{padding:4px 4px}
.balkenfeld{width:15%;min-width:28px}
thead th{white-space:normal}
}
@media screen and (max-width:700px){
#downloads thead{display:none}
#downloads table,#downloads tbody{display:block}
#downloads tr{display:grid;grid-template-columns:2.4em 1fr auto;gap:1px 8px;padding:6px 4px;border-bottom:1px solid var(--linie)}
#downloads td{border:0;padding:0;text-align:left;min-width:0}
#downloads td:nth-child(2){font-weight:600}
#downloads td:nth-child(2)::after{content:" Byte"}
#downloads td:nth-child(3),#downloads td:nth-child(5){text-align:right}
#downloads td:nth-child(4){grid-column:2}
#downloads td:nth-child(6){grid-column:2/4}
}
@media print{
@page{margin:14mm 12mm}
body{font-size:9.5pt}
main{max-width:none;padding:0}
h2{break-after:avoid}
thead{display:table-header-group}
tr,figure{break-inside:avoid}
.diagramm,.tabelle{overflow:visible}
.diagramm svg{min-width:0}
}
)";

// Bounds the memory for the bars and the size of the page however far apart the times lie. At 400
// bars on a plot 918 units wide, each still has about 2.3 units.
constexpr std::size_t BalkenHoechstens = 400;

// The start of the hour or day a moment lies in, before 1970 too.
local_seconds Abgerundet(local_seconds zeit, seconds einheit) {
    const std::int64_t n = zeit.time_since_epoch().count(), e = einheit.count();
    // Integer division rounds towards zero, which before 1970 would be the following hour or day.
    // For n = -1 and e = 3600 the quotient is 0 and the remainder -1, so q becomes -1 and the
    // result is -3600, the start of the hour that holds the moment.
    const std::int64_t q = n / e - (n % e < 0 ? 1 : 0);
    return local_seconds{seconds{q * e}};
}

// One bar of the chart, which may gather several hours or days; beginn is the start of the first.
// The two sums do not overlap: they are stacked, and together give the height.
struct Balken {
    local_seconds beginn;
    std::int64_t gelistet = 0, uebrige = 0;
};

// Ticks of 1, 2 or 5 times a power of ten, at most six above zero.
std::int64_t Teilschritt(std::int64_t hoechstwert) {
    std::int64_t zehner = 1;
    while (true) {
        // Tries 1, 2, 5, 10, 20, 50 and so on, and takes the first step that fits into the maximum
        // fewer than six times. For 7000, a step of 1000 fits seven times and 2000 three times, so
        // 2000 is taken. The result is at least 1, so the caller can divide by it.
        for (std::int64_t faktor : {1, 2, 5}) {
            const std::int64_t schritt = faktor * zehner;
            if (hoechstwert / schritt < 6) return schritt;
        }
        zehner *= 10;
    }
}

std::string UhrzeitText(local_seconds zeit) {
    // floor rounds down before 1970 as well, so the remainder lies within 0 and 24 hours and the
    // text is five characters long. The end of a bar from 23:00 reads 00:00.
    const hh_mm_ss uhr{zeit - floor<days>(zeit)};
    char puffer[8];
    std::snprintf(puffer, sizeof puffer, "%02d:%02d", static_cast<int>(uhr.hours().count()),
                  static_cast<int>(uhr.minutes().count()));
    return puffer;
}

void VerlaufSchreiben(std::string& aus, const Seitendaten& daten) {
    const bool jeStunde = daten.VerlaufJe == Einteilung::Stunde;
    const seconds einheit = jeStunde ? seconds(hours(1)) : seconds(days(1));
    aus += "<section id=\"verlauf\"><h2>Datenverkehr je ";
    aus += jeStunde ? "Stunde" : "Tag";
    aus += "</h2>\n";

    std::int64_t summe = 0;
    for (const Zeitabschnitt& abschnitt : daten.Verlauf) summe += abschnitt.BytesGelistet + abschnitt.BytesUebrige;
    // Also keeps the empty list away from minmax below, which needs at least one element.
    if (daten.Verlauf.empty() || summe == 0) {
        aus += "<p class=\"leer\">Keine Zeilen mit Zeitangabe.</p>\n";
    } else {
        // a slot an hour or a day from the first to the last; far apart, a bar gathers several
        const auto [frueheste, spaeteste] = std::ranges::minmax(daten.Verlauf, {}, &Zeitabschnitt::Beginn);
        // The sections need not be sorted: the two ends come from minmax, and each section later
        // finds its bar by its own time. Rounding both ends to full units makes the differences
        // below divide without remainder.
        const local_seconds erster = Abgerundet(frueheste.Beginn, einheit);
        const local_seconds letzter = Abgerundet(spaeteste.Beginn, einheit);
        // Counts both ends, so a single hour or day gives one slot.
        const std::int64_t slots = (letzter - erster) / einheit + 1;
        // Rounded up, so that the number of bars stays within BalkenHoechstens. 1000 hours give
        // (1000 + 399) / 400 = 3 hours a bar and (1000 + 2) / 3 = 334 bars, the last of them
        // covering a single hour.
        const std::int64_t jeBalken = (slots + BalkenHoechstens - 1) / static_cast<std::int64_t>(BalkenHoechstens);
        const auto anzahl = static_cast<std::size_t>((slots + jeBalken - 1) / jeBalken);
        std::vector<Balken> balken(anzahl);
        for (std::size_t i = 0; i < anzahl; ++i) balken[i].beginn = erster + einheit * jeBalken * static_cast<std::int64_t>(i);
        for (const Zeitabschnitt& abschnitt : daten.Verlauf) {
            // The slot lies between 0 and slots - 1, which keeps the index inside the vector: in
            // the example of 1000 hours the last slot, 999, falls into bar 333. Sections within
            // the same bar add up.
            const std::int64_t slot = (Abgerundet(abschnitt.Beginn, einheit) - erster) / einheit;
            Balken& b = balken[static_cast<std::size_t>(slot / jeBalken)];
            b.gelistet += abschnitt.BytesGelistet;
            b.uebrige += abschnitt.BytesUebrige;
        }
        // Starts at 1 so that the scale, and with it the divisor in yVon, cannot become zero.
        std::int64_t hoechster = 1;
        for (const Balken& b : balken) hoechster = std::max(hoechster, b.gelistet + b.uebrige);
        const std::int64_t schritt = Teilschritt(hoechster);
        // Rounded up to a full step, so that the highest grid line is the top of the plot. 7000
        // with a step of 2000 gives 8000.
        const std::int64_t oben = (hoechster + schritt - 1) / schritt * schritt;

        // In units of the viewBox, whose 1000 and 330 are written out again in the svg tag below
        // and must match. This leaves a plot 918 wide and 274 high with its base line at y = 286.
        constexpr double breite = 1000, hoehe = 330, links = 74, rechts = 8, kopf = 12, fuss = 44;
        const double flaecheB = breite - links - rechts, flaecheH = hoehe - kopf - fuss;
        const double grundlinie = kopf + flaecheH;
        // SVG counts y downwards, so larger values get smaller coordinates: 0 lies at 286 and
        // `oben` at 12.
        auto yVon = [&](std::int64_t bytes) {
            return grundlinie - flaecheH * static_cast<double>(bytes) / static_cast<double>(oben);
        };
        aus += "<figure class=\"diagramm\"><svg viewBox=\"0 0 1000 330\" role=\"img\" aria-label=\"Datenverkehr je ";
        aus += jeStunde ? "Stunde" : "Tag";
        aus += "\" xmlns=\"http://www.w3.org/2000/svg\">\n";
        for (std::int64_t wert = 0; wert <= oben; wert += schritt) {
            const std::string y = Dezimal(yVon(wert), 1);
            aus += "<line class=\"" + std::string(wert == 0 ? "achse" : "raster") + "\" x1=\"" + Dezimal(links, 0) +
                   "\" x2=\"" + Dezimal(breite - rechts, 0) + "\" y1=\"" + y + "\" y2=\"" + y + "\"/>";
            aus += "<text x=\"" + Dezimal(links - 8, 0) + "\" y=\"" + Dezimal(yVon(wert) + 4.5, 1) +
                   "\" text-anchor=\"end\">" + KurzeGroesse(wert) + "</text>\n";
        }
        const double schlitz = flaecheB / static_cast<double>(anzahl);
        // Gaps only where a slot is at least 4 units wide; narrower bars touch, as a gap would
        // take too much of them. 24 bars have slots of 38.25 and gaps of about 6.9.
        const double luecke = schlitz >= 4 ? schlitz * 0.18 : 0;
        const seconds spanne = einheit * jeBalken;
        for (std::size_t i = 0; i < anzahl; ++i) {
            const Balken& b = balken[i];
            // An empty slot draws nothing but keeps its place, since x is computed from the index;
            // a quiet day shows as a gap in the row.
            if (b.gelistet + b.uebrige == 0) continue;
            const std::string x = Dezimal(links + schlitz * static_cast<double>(i) + luecke / 2, 2);
            const std::string w = Dezimal(schlitz - luecke, 2);
            std::string titel = "<title>";
            // Cuts ZeitText at fixed positions: 10 characters are the date, 17 the date with hours
            // and minutes. For a bar of several days the end is the last day included, hence the
            // day taken off: three days from 01.03. end on 03.03.
            titel += jeStunde && jeBalken == 1 ? ZeitText(b.beginn).substr(0, 17) + "–" + UhrzeitText(b.beginn + spanne)
                     : jeBalken == 1          ? ZeitText(b.beginn).substr(0, 10)
                                              : ZeitText(b.beginn).substr(0, 10) + "–" +
                                           ZeitText(b.beginn + spanne - days(1)).substr(0, 10);
            titel += ": " + Punkte(b.gelistet + b.uebrige) + " Byte, davon " + Punkte(b.gelistet) +
                     " Byte über der Grenze</title>";
            // The listed part stands on the base line and the rest on top of it. With a scale to
            // 8000, 4000 listed of 7000 bytes reach from 286 up to 149, and the others from there
            // up to 46.25.
            const double yGelistet = yVon(b.gelistet), yAlle = yVon(b.gelistet + b.uebrige);
            aus += "<g>" + titel;
            if (b.uebrige > 0)
                aus += "<rect class=\"uebrige\" x=\"" + x + "\" y=\"" + Dezimal(yAlle, 2) + "\" width=\"" + w +
                       "\" height=\"" + Dezimal(yGelistet - yAlle, 2) + "\"/>";
            if (b.gelistet > 0)
                aus += "<rect class=\"gelistet\" x=\"" + x + "\" y=\"" + Dezimal(yGelistet, 2) + "\" width=\"" + w +
                       "\" height=\"" + Dezimal(grundlinie - yGelistet, 2) + "\"/>";
            aus += "</g>";
            aus += '\n';
        }
        // labels under the bars: by the hour, each day's start in a second row;
        // by the day, every day or every few
        const bool stundenweise = jeStunde && jeBalken == 1;
        const double beschriftungsBreite = stundenweise ? 46 : 54;
        std::int64_t jeBeschriftung = 1;
        if (stundenweise) {
            jeBeschriftung = 24;
            // These steps divide a day evenly, so the labels fall on the same hours every day and
            // midnight is among them. The first wide enough is taken: for 48 hours a slot is
            // 19.125 wide, so 3 hours, at 57.4, are the first to reach 46.
            for (std::int64_t stunden : {1, 2, 3, 6, 12})
                if (schlitz * static_cast<double>(stunden) >= beschriftungsBreite) {
                    jeBeschriftung = stunden;
                    break;
                }
        }
        // Widens the step until neighbouring labels no longer overlap. 90 days have slots of 10.2,
        // so every sixth day is labelled: five would give 51, six give 61.2.
        while (schlitz * static_cast<double>(jeBeschriftung) < beschriftungsBreite)
            jeBeschriftung += stundenweise ? 24 : 1;
        const bool zweiZeilen = stundenweise && jeBeschriftung < 24;
        const local_days ersterTag = floor<days>(erster);
        // Writes `text` unescaped, which suits the digits and punctuation of TagText and
        // UhrzeitText. `zeile` is the distance below the base line and has to stay within the 44
        // units of `fuss`.
        auto beschriften = [&](double x, double zeile, std::string_view klasse, const std::string& text) {
            aus += "<text";
            if (!klasse.empty()) aus += " class=\"" + std::string(klasse) + "\"";
            aus += " x=\"" + Dezimal(x, 1) + "\" y=\"" + Dezimal(grundlinie + zeile, 1) + "\" text-anchor=\"middle\">" +
                   text + "</text>";
        };
        for (std::size_t i = 0; i < anzahl; ++i) {
            const local_seconds beginn = balken[i].beginn;
            const bool tagesbeginn = beginn == floor<days>(beginn);
            // Hours are counted from the midnight before the first bar, not from the bar itself,
            // so labels fall on round hours. If the chart begins at 05:00 with a step of 3, the
            // first label stands at 06:00.
            const std::int64_t stelle = stundenweise ? (beginn - ersterTag) / hours(1) : static_cast<std::int64_t>(i);
            // An hour label names a moment and stands at the left edge of its slot; a day label
            // names the whole bar and stands at its middle.
            const double x = links + schlitz * (static_cast<double>(i) + (stundenweise ? 0 : 0.5));
            // the first day is named under its first bar, unless its end is too near
            const bool ersterName = zweiZeilen && i == 0 && !tagesbeginn &&
                                    schlitz * static_cast<double>((ersterTag + days(1) - beginn) / hours(1)) >= 60;
            // Comes before the skip below, because the first bar needs its day name even when its
            // hour gets no label.
            if (ersterName) beschriften(x, 38, "tag", TagText(beginn));
            if (stelle % jeBeschriftung != 0) continue;
            aus += "<line class=\"achse\" x1=\"" + Dezimal(x, 1) + "\" x2=\"" + Dezimal(x, 1) + "\" y1=\"" +
                   Dezimal(grundlinie, 1) + "\" y2=\"" + Dezimal(grundlinie + 5, 1) + "\"/>";
            if (zweiZeilen) {
                beschriften(x, 20, "", UhrzeitText(beginn));
                if (tagesbeginn) beschriften(x, 38, "tag", TagText(beginn));
            } else {
                beschriften(x, 20, "tag", TagText(beginn));
            }
            aus += '\n';
        }
        aus += "</svg>\n<ul class=\"legende\"><li><span class=\"feld gelistet\"></span>Downloads über der "
               "Dateigrenzgröße</li><li><span class=\"feld uebrige\"></span>übriger Datenverkehr</li>";
        if (jeBalken > 1)
            aus += "<li>ein Balken je " + std::to_string(jeBalken) + (jeStunde ? " Stunden" : " Tage") + "</li>";
        aus += "</ul></figure>\n";
    }
    // Stands outside the branch above, so bytes without a time are reported even when there is no
    // chart.
    if (daten.OhneZeitGelistet + daten.OhneZeitUebrige > 0)
        aus += "<p class=\"unter\">Zeilen ohne Zeitangabe: " + Punkte(daten.OhneZeitGelistet + daten.OhneZeitUebrige) +
               " Byte, davon " + Punkte(daten.OhneZeitGelistet) + " Byte über der Grenze.</p>\n";
    aus += "</section>\n";
}

void KopfSchreiben(std::string& aus, const Seitendaten& daten) {
    constexpr std::size_t logsHoechstens = 20;
    aus += "<header><h1>Netzkamm Logdateiauswertung</h1>\n<dl class=\"kopf\">\n<dt>";
    aus += daten.Logs.size() == 1 ? "Logdatei" : "Logdateien";
    aus += "</dt><dd><ul class=\"logs\">";
    std::int64_t zusammen = 0;
    bool alleGroessen = true;
    for (std::size_t i = 0; i < daten.Logs.size(); ++i) {
        const SeitenLog& log = daten.Logs[i];
        // Sizes are added before the limit on listed names applies, so the total covers the logs
        // hidden behind "weitere" too. A single log without a size makes the total unknown, and it
        // is then left out rather than shown too small.
        if (log.Groesse)
            zusammen += *log.Groesse;
        else
            alleGroessen = false;
        if (i >= logsHoechstens) continue;
        aus += "<li>";
        GekuerztesElement(aus, "span", "log", log.Name, 40, 30, 600);
        aus += log.Groesse ? " (" + Punkte(*log.Groesse) + " Byte)" : std::string(" (Datenstrom)");
        aus += "</li>";
    }
    if (daten.Logs.size() > logsHoechstens)
        aus += "<li>und " + Punkte(static_cast<std::int64_t>(daten.Logs.size() - logsHoechstens)) + " weitere</li>";
    aus += "</ul>";
    if (daten.Logs.size() > 1 && alleGroessen) aus += "zusammen " + Punkte(zusammen) + " Byte";
    aus += "</dd>\n<dt>Zeitraum</dt><dd>";
    if (daten.ZeitVon.empty() && daten.ZeitBis.empty()) {
        aus += "keine Zeitangaben";
    } else {
        HtmlMaskieren(aus, daten.ZeitVon, 100);
        aus += " bis ";
        HtmlMaskieren(aus, daten.ZeitBis, 100);
    }
    aus += "</dd>\n<dt>Dateigrenzgröße</dt><dd>" + Punkte(daten.Grenze) + " Byte</dd>\n<dt>Erstellt</dt><dd>";
    HtmlMaskieren(aus, daten.Erstellt, 100);
    aus += "</dd>\n</dl></header>\n";
}

void KennzahlenSchreiben(std::string& aus, const Seitendaten& daten) {
    // The three texts are used by position, in the order of the words that follow them, and go
    // into the page unescaped.
    const std::array<std::string, 3> texte = KennzahlTexte(daten.Kennzahlen);
    // each figure stays on one line with its words
    aus += "<p class=\"kennzahlen\" id=\"kennzahlen\"><span class=\"gruppe\"><span class=\"zahl\">" + texte[0] +
           "</span> WWW-Anfragen,</span> <span class=\"gruppe\"><span class=\"zahl\">" + texte[1] +
           "</span> Byte Gesamtdownload,</span> <span class=\"gruppe\"><span class=\"zahl\">" + texte[2] +
           "</span> über Dateigrenzgröße.</span></p>\n";
    // The number comes from AnzahlDownloads, not from the length of daten.Downloads, which may
    // hold just part of them.
    aus += "<p class=\"unter\">" + Punkte(daten.Kennzahlen.BytesUeberGrenze) + " Byte in " +
           Punkte(daten.AnzahlDownloads) + (daten.AnzahlDownloads == 1 ? " Download" : " Downloads") +
           " über " + Punkte(daten.Grenze) + " Byte.</p>\n";
}

void ClientsSchreiben(std::string& aus, const Seitendaten& daten) {
    // Nothing is sorted here: the heading speaks of the clients with the most bytes, so
    // daten.Clients must arrive in descending order for the cut to keep the right ones.
    const std::size_t anzahl = std::min(daten.Clients.size(), SeitenClientsHoechstens);
    aus += "<section id=\"clients\"><h2>";
    // The number appears in the heading only if the list was cut.
    aus += anzahl < daten.Clients.size() ? "Die " + std::to_string(anzahl) + " Clients" : std::string("Clients");
    aus += " mit den meisten Byte über der Grenze</h2>\n";
    if (anzahl == 0) {
        aus += "<p class=\"leer\">Kein Client hat Downloads über der Dateigrenzgröße.</p></section>\n";
        return;
    }
    // Bars are measured against the largest client shown, not against all traffic. Starting at 1
    // avoids a division by zero when every value is 0.
    std::int64_t hoechster = 1;
    for (std::size_t i = 0; i < anzahl; ++i) hoechster = std::max(hoechster, daten.Clients[i].BytesUeberGrenze);
    aus += "<div class=\"tabelle\"><table><thead><tr><th>Client</th><th class=\"balkenfeld\"></th>"
           "<th class=\"zahl\">Downloads</th><th class=\"zahl\">Byte über Grenze</th></tr></thead>\n<tbody>\n";
    for (std::size_t i = 0; i < anzahl; ++i) {
        const SeitenClient& client = daten.Clients[i];
        aus += "<tr>";
        GekuerztesElement(aus, "td", "client", client.Client, 24, 16, 600);
        // Held at 0 or above, since a negative CSS width would be invalid. 250 against a highest
        // value of 1000 gives a width of 25.0 %; the style sheet keeps tiny shares visible with a
        // minimum width.
        const double anteil = static_cast<double>(std::max<std::int64_t>(client.BytesUeberGrenze, 0)) * 100 /
                              static_cast<double>(hoechster);
        aus += "<td class=\"balkenfeld\"><div class=\"balken\" style=\"width:" + Dezimal(anteil, 1) +
               "%\"></div></td><td class=\"zahl\">" + Punkte(client.Downloads) + "</td><td class=\"zahl\">" +
               Punkte(client.BytesUeberGrenze) + "</td></tr>\n";
    }
    aus += "</tbody></table></div></section>\n";
}

void DownloadsSchreiben(std::string& aus, const Seitendaten& daten) {
    const std::size_t anzahl = std::min(daten.Downloads.size(), SeitenDownloadsHoechstens);
    // The list may hold fewer entries than were counted, so the larger of the two numbers decides
    // whether the heading speaks of a selection.
    const std::int64_t insgesamt = std::max(daten.AnzahlDownloads, static_cast<std::int64_t>(daten.Downloads.size()));
    aus += "<section id=\"downloads\"><h2>";
    if (static_cast<std::int64_t>(anzahl) < insgesamt)
        aus += "Die " + Punkte(static_cast<std::int64_t>(anzahl)) + " größten von " + Punkte(insgesamt) + " Downloads";
    else
        aus += "Die Downloads";
    aus += " über der Dateigrenzgröße</h2>\n";
    if (anzahl == 0) {
        aus += "<p class=\"leer\">Keine Downloads über der Dateigrenzgröße.</p></section>\n";
        return;
    }
    aus += "<div class=\"tabelle\"><table><thead><tr><th class=\"zahl nr\">Nr.</th><th class=\"zahl\">Größe (Byte)</th>"
           "<th class=\"zahl\">Anteil</th><th>Zeit</th><th>Client</th><th>Adresse</th></tr></thead>\n<tbody>\n";
    for (std::size_t i = 0; i < anzahl; ++i) {
        const SeitenDownload& download = daten.Downloads[i];
        // The number is the position in daten.Downloads, whose order is kept as it arrives.
        aus += "<tr><td class=\"zahl nr\">" + std::to_string(i + 1) + "</td><td class=\"zahl\">" +
               Punkte(download.Groesse) + "</td><td class=\"zahl\">" +
               AnteilText(download.Groesse, daten.Kennzahlen.BytesGesamt) + "</td><td class=\"zahl\">";
        // An empty time leaves the cell empty but still present, so the columns after it keep
        // their places.
        HtmlMaskieren(aus, download.Zeit, 60);
        aus += "</td>";
        GekuerztesElement(aus, "td", "client", download.Client, 20, 12, 300);
        GekuerztesElement(aus, "td", "adresse", download.Adresse, 42, 30, 1600);
        aus += "</tr>\n";
    }
    aus += "</tbody></table></div></section>\n";
}

}  // namespace

// Appends to `aus` and leaves what is already there alone. `hoechstens` limits the bytes this call
// adds, including the closing ellipsis of three bytes, so it should be at least 3; npos means no
// limit. The result fits element text and quoted attribute values alike, as both kinds of quotes
// are replaced.
void HtmlMaskieren(std::string& aus, std::string_view bytes, std::size_t hoechstens) {
    const std::size_t anfang = aus.size();
    std::size_t passtMitSchluss = anfang;  // the last end that leaves room for "…"
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t laenge = Utf8Laenge(bytes.substr(i));
        const auto c = static_cast<unsigned char>(bytes[i]);
        // Each invalid byte becomes its own replacement character and the scan goes on with the
        // next one, so a valid sequence after it is not lost.
        if (laenge == 0)
            aus += "\uFFFD";
        else if (laenge > 1)
            aus += bytes.substr(i, laenge);
        else if (c < 0x20)
            aus += {'\xE2', '\x90', static_cast<char>(0x80 + c)};  // U+2400 + c
        else if (c == 0x7F)
            aus += "\u2421";
        else if (c == '&')
            aus += "&amp;";
        else if (c == '<')
            aus += "&lt;";
        else if (c == '>')
            aus += "&gt;";
        else if (c == '"')
            aus += "&quot;";
        else if (c == '\'')
            aus += "&#39;";
        else
            aus += static_cast<char>(c);
        i += std::max<std::size_t>(laenge, 1);
        if (hoechstens == std::string::npos) continue;
        const std::size_t geschrieben = aus.size() - anfang;
        // Written first and taken back if too long, so the cut falls between whole characters or
        // entities. With a limit of 5, "abcde" stays whole, while "abcdef" is found too long at
        // the fifth byte, goes back to "ab" and ends with the ellipsis, again 5 bytes.
        if (geschrieben > hoechstens || (geschrieben == hoechstens && i < bytes.size())) {
            aus.resize(passtMitSchluss);
            aus += "…";
            return;
        }
        if (geschrieben + 3 <= hoechstens) passtMitSchluss = aus.size();
    }
}

std::string KurzeGroesse(std::int64_t bytes) {
    constexpr std::array<const char*, 7> einheiten = {"B", "kB", "MB", "GB", "TB", "PB", "EB"};
    if (bytes == 0) return "0";
    if (bytes < 1000) return std::to_string(bytes) + " B";
    // in tenths of the unit, rounded half up; 999.999 is 1 MB, not 1000 kB
    auto zehntelVon = [&](std::int64_t einheit) {
        // Compares the remainder instead of adding half a unit first, which could overflow near
        // the largest value. 1550 bytes give 15 with remainder 50, so 16 tenths: "1,6 kB".
        return bytes / (einheit / 10) + (bytes % (einheit / 10) >= einheit / 20 ? 1 : 0);
    };
    std::size_t stufe = 1;
    std::int64_t einheit = 1000;
    // 9995 tenths are 999.5, which would round to 1000 of this unit. 999500 bytes therefore move
    // on and read "1 MB". The test on stufe stops at the last name, where einheit is 10^18 and
    // still fits.
    while (stufe + 1 < einheiten.size() && zehntelVon(einheit) >= 9995) {
        einheit *= 1000;
        ++stufe;
    }
    const std::int64_t zehntel = zehntelVon(einheit);
    std::string text;
    // One decimal below ten units, and none if it would be 0. Larger values are rounded from the
    // bytes again, not from the tenths, so that no value is rounded twice: 12450 has 125 tenths,
    // which would give 13, but reads "12 kB".
    if (zehntel < 100 && zehntel % 10 != 0)
        text = std::to_string(zehntel / 10) + "," + std::to_string(zehntel % 10);
    else
        text = std::to_string(bytes / einheit + (bytes % einheit >= einheit / 2 ? 1 : 0));
    return text + " " + einheiten[stufe];
}

std::string TagText(local_seconds zeit) {
    const year_month_day tag{floor<days>(zeit)};
    char puffer[16];
    std::snprintf(puffer, sizeof puffer, "%02u.%02u.", static_cast<unsigned>(tag.day()), static_cast<unsigned>(tag.month()));
    return puffer;
}

std::string ZeitText(local_seconds zeit) {
    // Split with floor, so that moments before 1970 also get the right date and a time of day that
    // is not negative.
    const local_days tag = floor<days>(zeit);
    const year_month_day datum{tag};
    const hh_mm_ss uhr{zeit - tag};
    char puffer[40];
    // VerlaufSchreiben cuts this text after 10 and 17 characters; a change to the format has to be
    // carried over there.
    std::snprintf(puffer, sizeof puffer, "%02u.%02u.%04d, %02d:%02d:%02d", static_cast<unsigned>(datum.day()),
                  static_cast<unsigned>(datum.month()), static_cast<int>(datum.year()),
                  static_cast<int>(uhr.hours().count()), static_cast<int>(uhr.minutes().count()),
                  static_cast<int>(uhr.seconds().count()));
    return puffer;
}

// The page is complete in memory before the first byte goes out. A failed write is not reported
// from here; the caller has to look at the state of the stream.
void HtmlSeiteSchreiben(std::ostream& aus, const Seitendaten& daten) {
    std::string seite;
    seite.reserve(64 * 1024);
    // The policy blocks scripts and anything loaded from elsewhere. 'unsafe-inline' for styles is
    // needed by the style element and by the width attributes of the client bars.
    seite += "<!DOCTYPE html>\n<html lang=\"de\">\n<head>\n<meta charset=\"utf-8\">\n"
             "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src 'unsafe-inline'\">\n"
             "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>Netzkamm Bericht";
    if (!daten.Logs.empty()) {
        seite += " – ";
        // Uses the plain shortening rather than GekuerztesElement, since a title element can hold
        // no other elements. The first log alone stands for the run.
        MitteGekuerzt(seite, daten.Logs.front().Name, 30, 20);
    }
    seite += "</title>\n<style>";
    seite += Stil;
    seite += "</style>\n</head>\n<body>\n<main>\n";
    KopfSchreiben(seite, daten);
    KennzahlenSchreiben(seite, daten);
    VerlaufSchreiben(seite, daten);
    ClientsSchreiben(seite, daten);
    DownloadsSchreiben(seite, daten);
    seite += "<footer>Erstellt mit der Netzkamm Logdateiauswertung.</footer>\n</main>\n</body>\n</html>\n";
    aus.write(seite.data(), static_cast<std::streamsize>(seite.size()));
}
