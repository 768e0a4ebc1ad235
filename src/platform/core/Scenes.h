#pragma once
// Scenes by name. Each scene is built in code by a builder that fills the scene root.
// Load() replaces the current scene at the end of the frame: every node of the old scene is
// destroyed (OnDestroy runs), the builder of the new one runs on a fresh root, and the new
// scene's components start in the next frame. Persistent nodes (Node::SetPersistent) stay.
#include <functional>
#include <string>
#include <vector>

namespace qf {

class Node;

class Scenes {
 public:
  using Builder = std::function<void(Node& root)>;
  static void Register(std::string name, Builder builder);
  static bool IsRegistered(const std::string& name);
  static std::vector<std::string> Names();
  // Returns false (and logs) for a name that is not registered; the current scene stays.
  static bool Load(std::string name);
  static const std::string& Current();
  // The root of the current scene, and of the nodes that survive scene loads.
  static Node& Root();
  static Node& PersistentRoot();
  // Removes every registration (tests).
  static void ClearRegistry();
};

}  // namespace qf
