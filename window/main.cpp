#include "anwendung.h"
#include "befehlszeile.h"
#include "tform1.h"

int main(int argc, char** argv) {
    auto parameter = Programmparameter(argc, argv);  // before Qt removes its own options
    TAnwendung anwendung(argc, argv);
    TForm1 fenster(std::move(parameter));  // a log named on the command line is analysed here
    fenster.AlsHauptfensterZeigen();
    return anwendung.exec();
}
