#pragma once
// The CAM reading server's object as the CAM reader knows it: created by
// its ProgID "Brisolt.CAMRuvanto" in the server process and called
// late-bound, each member by its name.

#include <memory>
#include <string>

#include "formats/spectra/CAMFile.h"

inline constexpr char CAMRuvantoProgId[] = "Brisolt.CAMRuvanto";

// Time the reader waits for the server: for its start, for the creation of
// the object and for each call (30 s unless set).
void SetCAMRuvantoTimeoutMs(int Ms);
int CAMRuvantoTimeoutMs();

// A new object of the server; null with Reason (the automation client's
// message) when the class is not registered or the server does not start
// or answer in time. A call lost on the way (server ended, no answer in
// time) fails, and the object calls that server no more: its later calls
// fail at once. GetLastError then gives the client's message in place of
// the server's text.
std::unique_ptr<TCAMRuvantoObject> CreateCAMRuvantoAutomation(std::string& Reason);

// Makes the CAM reader create its objects through the automation client;
// called at the program's start.
void RegisterCAMRuvantoAutomation();
