#pragma once
// The widget demo scene: its layout, so that tests can find the widgets by name and position.
namespace qf {

class Node;

struct DemoLayout {
  static constexpr const char* kSceneName = "DemoScene";
};

void BuildDemoScene(Node& root);

}  // namespace qf
