// zorvik-write-guide <guide source> <program folder>
// Renders the user's guide "ZORVIK-Users-Guide.pdf" and its destination list
// "destination.txt" into the program folder (the default manual folder).

#include <QGuiApplication>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "gui/main/SystemLeakSuppressions.h"
#include "gui/main/UsersGuide.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: zorvik-write-guide <guide source> <program folder>\n";
    return 2;
  }
  QGuiApplication application(argc, argv);
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::cerr << "zorvik-write-guide: cannot read " << argv[1] << "\n";
    return 1;
  }
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::string folder = argv[2];
  if (folder.empty() || folder.back() != '/') folder += '/';
  std::vector<zorvik::gui::TGuideSection> sections;
  std::string error;
  if (!zorvik::gui::ParseUsersGuide(text, sections, error) ||
      !zorvik::gui::WriteUsersGuide(sections, folder + "ZORVIK-Users-Guide.pdf",
                                    folder + "destination.txt", error)) {
    std::cerr << "zorvik-write-guide: " << argv[1] << ": " << error << "\n";
    return 1;
  }
  std::cout << "zorvik-write-guide: wrote " << folder << "ZORVIK-Users-Guide.pdf\n";
  return 0;
}
