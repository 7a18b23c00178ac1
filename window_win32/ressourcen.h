#pragma once
// Resource numbers, shared by netzkamm-auswertung.rc and the code.
#define RESSOURCE_PROGRAMMSYMBOL 1
#define RESSOURCE_LOGO 2
