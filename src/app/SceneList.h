#pragma once
// Registers every scene of the game (and the debug scenes) with the engine.
namespace qf {

void RegisterGameScenes();

}  // namespace qf
