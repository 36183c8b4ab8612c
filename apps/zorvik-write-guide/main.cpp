// zorvik-write-guide <guide source> <program folder> [<guide file name>]
// Renders the user's guide "ZORVIK-Users-Guide.pdf" and its destination list
// "destination.txt" into the program folder (the default manual folder).
// With a guide file name, a companion program's guide of that name is
// rendered there instead, without a destination list.

#include <QGuiApplication>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "gui/main/SystemLeakSuppressions.h"
#include "gui/main/UsersGuide.h"

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::cerr << "usage: zorvik-write-guide <guide source> <program folder> [<guide file name>]\n";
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
  const std::string guide = argc == 4 ? argv[3] : "ZORVIK-Users-Guide.pdf";
  std::vector<zorvik::gui::TGuideSection> sections;
  std::string error;
  if (!zorvik::gui::ParseUsersGuide(text, sections, error) ||
      !zorvik::gui::WriteUsersGuide(sections, folder + guide,
                                    argc == 4 ? std::string() : folder + "destination.txt",
                                    error)) {
    std::cerr << "zorvik-write-guide: " << argv[1] << ": " << error << "\n";
    return 1;
  }
  std::cout << "zorvik-write-guide: wrote " << folder << guide << "\n";
  return 0;
}
