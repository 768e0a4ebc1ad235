/*
 * Scene calls go to the shared builder registry or to the engine, and Load() merely leaves a
 * request there, so no builder runs inside the call.
 */
#include "platform/core/Scenes.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace qf {

void Scenes::Register(std::string name, Builder builder) {
  // Registering a name again replaces its builder.
  SceneRegistry()[std::move(name)] = std::move(builder);
}

bool Scenes::IsRegistered(const std::string& name) { return SceneRegistry().count(name) > 0; }

std::vector<std::string> Scenes::Names() {
  std::vector<std::string> out;
  for (auto& [k, v] : SceneRegistry()) out.push_back(k);
  return out;
}

bool Scenes::Load(std::string name) {
  Engine& e = Engine::Get();
  if (!SceneRegistry().count(name)) {
    Log::Debug("Scenes::Load: no scene named \"", name, "\"");
    return false;
  }
  // There is one pending slot, not a queue: Load("A") followed by Load("B") before the switch
  // leaves only "B".
  e.pendingScene = std::move(name);
  e.hasPendingScene = true;
  return true;
}

const std::string& Scenes::Current() { return Engine::Get().currentScene; }
Node& Scenes::Root() { return Engine::Get().SceneRoot(); }
Node& Scenes::PersistentRoot() { return Engine::Get().PersistentRoot(); }
void Scenes::ClearRegistry() { SceneRegistry().clear(); }

}  // namespace qf
