#pragma once
// What the window shows and where its requests go. The window holds nothing
// of the list: it asks for a row's text when it draws that row, so a list of
// millions costs it no more than an empty one. All calls come on the window's
// thread; a source that changes on another thread posts
// Hauptfenster::NachrichtAktualisieren to the window, which then reads the
// count and the figures anew.

#include <array>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class Fensterquelle {
public:
    virtual ~Fensterquelle() = default;

    virtual std::size_t Zeilenzahl() const = 0;
    // A row as the list shows it, in bytes as the log holds them; the window
    // reads them in the ANSI code page (UTF-8 through its manifest).
    virtual std::string Zeilentext(std::size_t zeile) const = 0;
    // The figures in the order of Kennzahl: "0", "0", "0,00 %" before a run.
    virtual std::array<std::string, 3> Kennzahlen() const = 0;

    // Type-ahead in the list: the first row from ab on (wrapping round) whose
    // text begins with anfang.
    virtual std::optional<std::size_t> Suchen(std::string_view anfang, std::size_t ab) const = 0;

    // The entry actions of the context menu, on the selected row.
    virtual std::string Adresse(std::size_t zeile) const = 0;
    virtual bool ImBrowserOeffenbar(std::size_t zeile) const = 0;

    enum class Herkunft { Befehlszeile, Dialog, Ablage };
    // Logs named on the command line, chosen in the open dialog, or dropped on
    // the window: which of them are analysed is the source's rule.
    virtual void LogdateienGewaehlt(Herkunft herkunft, std::vector<std::filesystem::path> pfade) = 0;

    // The window is being closed; it is gone once this returns.
    virtual void Schliessen() = 0;
};
