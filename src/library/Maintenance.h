#pragma once
#include <cstdint>

// The library's boundary towards the host.
extern "C" {
__attribute__((visibility("default"))) void DBSync(std::intptr_t, void *pgconn, std::intptr_t);
__attribute__((visibility("default"))) void Ex_F_Ordem_Servico(std::intptr_t, unsigned char modal);
__attribute__((visibility("default"))) void LibExit();
}

class QString;

namespace Maintenance {
// Start-up: the application object (the host's, or one of our own), the five
// global objects and the date format. Runs when the library is loaded.
void inicia();
// Language of a "LANGUAGE" parameter text: 1, 2 or 3; missing, not an integer or a
// language the windows do not have gives 1 (Portuguese).
int idiomaDe(const QString &texto);
}
