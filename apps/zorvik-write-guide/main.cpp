// zorvik-write-guide <guide source> <program folder> [<guide name>]
// Renders the user's guide "ZORVIK-Users-Guide.pdf" and its destination list
// "destination.txt" into the program folder (the default manual folder). A
// companion's guide has its own name; its destination list is then that
// name with "-destination.txt" in place of ".pdf".

#include <QGuiApplication>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "gui/main/SystemLeakSuppressions.h"
#include "gui/main/UsersGuide.h"

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::cerr << "usage: zorvik-write-guide <guide source> <program folder> [<guide name>]\n";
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
  std::string guide = "ZORVIK-Users-Guide.pdf", destinations = "destination.txt";
  if (argc == 4) {
    guide = argv[3];
    const std::string stem =
        guide.size() > 4 && guide.substr(guide.size() - 4) == ".pdf" ? guide.substr(0, guide.size() - 4)
                                                                       : guide;
    destinations = stem + "-destination.txt";
  }
  std::vector<zorvik::gui::TGuideSection> sections;
  std::string error;
  if (!zorvik::gui::ParseUsersGuide(text, sections, error) ||
      !zorvik::gui::WriteUsersGuide(sections, folder + guide, folder + destinations, error)) {
    std::cerr << "zorvik-write-guide: " << argv[1] << ": " << error << "\n";
    return 1;
  }
  std::cout << "zorvik-write-guide: wrote " << folder << guide << "\n";
  return 0;
}
