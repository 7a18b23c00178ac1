#pragma once
// The program's built-in settings: nothing else of this kind is stored anywhere.

namespace Einstellungen {

// where the newest version is offered; also the text of the link below the list
inline constexpr char Homepage[] = "https://netzkamm.example.org/";
// the page of the workshop whose logo the window shows
inline constexpr char Logoseite[] = "https://werkstatt.example.net/";
inline constexpr char Institution[] = "Werkstatt für Netzdienste";
inline constexpr char Hinweis[] = "Alle genannten Produktnamen sind Marken ihrer jeweiligen Inhaber.";

}  // namespace Einstellungen
