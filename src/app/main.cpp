#include "app/SceneList.h"
#include "platform/App.h"

int main(int argc, char** argv) {
  qf::RegisterGameScenes();
  return qf::App::Main(argc, argv);
}
