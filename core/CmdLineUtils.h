#pragma once
// Installation switches of the command line ("/" or "-" and the word, in any case).

bool DoRegister();     // REGISTER
bool DoUnregister();   // UNREGISTER
bool DoRegServer();    // REGSERVER
bool DoUnregServer();  // UNREGSERVER

// True when the running program is the main program Zorvik: its entry point
// declares that (zorvik::platform::DeclareMainProgram); other programs that
// link the same code never do, and they leave the settings store alone.
bool IsZORVIK();
