#pragma once

// The session user's data rights (true = not allowed), read from the server.
struct DireitosUsuario {
    bool NO_Insert = false;
    bool NO_Update = false;
    bool NO_Delete = false;

    // Runs the rights query on "Data_Base"; failures propagate.
    static DireitosUsuario le();
};
