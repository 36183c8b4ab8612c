// pernalto-smoke-start: starts the Mott calculator as the main program's
// command "&Mott cross-sections" does, with the default paths of the
// program folder this helper lies in; prints the folders it was started
// with. Exit code 0 when it was started.

#include <cstdio>
#include <cstring>

#include "core/MessageDlgX.h"
#include "core/Path.h"
#include "formats/Pernalto.h"
#include "platform/MessagePresenter.h"

int main() {
  zorvik::platform::RecordingMessagePresenter boxes;
  zorvik::platform::InstallMessagePresenter(&boxes);
  MessageDlgXInitialization();
  PathInitialization();
  const bool started = MottCrossSections();
  std::printf("%s%s\n%sUser\n", Path->PernaltoPath.c_str(), PernaltoExeName,
              Path->CrSecDataPath.c_str());
  for (const auto& box : boxes.Boxes())
    std::fprintf(stderr, "%s: %s\n", box.Title.c_str(), box.Text.c_str());
  PathFinalization();
  MessageDlgXFinalization();
  zorvik::platform::InstallMessagePresenter(nullptr);
  return started && std::strcmp(PernaltoExeName, "pernalto") == 0 ? 0 : 1;
}
