#pragma once
// Leak reports of the sanitizer build that belong to the system's libraries,
// which keep allocations for the life of the process: fonts, the X client
// libraries, the message bus, and the screen objects of Qt 5's platform plug-ins, which the
// plug-ins do not free at exit (the stacks stop in the system libraries,
// which have no frame pointers, so they are named by their first frames).
// Our own allocations are not suppressed: a leaked object of ours is still
// reported at the frame that made it. Included by exactly one file of each
// windowed program and window test.

extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n"
         "leak:libX11.so\n"
         "leak:libxcb.so\n"
         "leak:libdbus-1.so\n"
         "leak:libqoffscreen.so\n"
         "leak:QScreen::QScreen\n"
         "leak:QPlatformScreen::QPlatformScreen\n"
         "leak:QWindowSystemInterface::handleScreenAdded\n"
         "leak:QtSharedPointer::ExternalRefCountData::getAndRef\n"
         "leak:QObject::QObject\n";
}

// The suppressed reports are not listed at exit.
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
