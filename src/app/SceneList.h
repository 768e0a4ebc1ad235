#pragma once
// Registers every scene of the game (and the widget demo) with the engine.
namespace qf {

void RegisterGameScenes();
// The widget demo: every kind of widget and a few world sprites ("DemoScene").
void RegisterDemoScene();

}  // namespace qf
