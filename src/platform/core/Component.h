#pragma once
// Base of everything attached to a node. The engine calls, in this order:
//   Awake()            once, when the component is added
//   CheckWiring(w)     once, right before Start: the scene fields it needs (platform/Wiring.h);
//                      a component that fails it is stopped and never starts
//   Start()            once, before its first Update (only once its node is active in hierarchy)
//   Update(dt)         every frame while its node is active in hierarchy and it is enabled
//   OnPause(paused)    when the app is paused (true) or resumed (false)
//   OnDestroy()        once, when its node is destroyed (end of frame) or the scene unloads
#include <memory>
#include <type_traits>

namespace qf {

class Node;
class CloneMap;
class WiringCheck;

class Component {
 public:
  Component() = default;
  virtual ~Component() = default;
  Component(const Component&) : node_(nullptr) {}
  Component& operator=(const Component&) = delete;

  virtual void Awake() {}
  virtual void Start() {}
  virtual void Update(float dt) { (void)dt; }
  virtual void OnPause(bool paused) { (void)paused; }
  // The game's picture changed size (the window was resized or went full screen, or the banner
  // strip came or went), at the start of a frame, before any update: Screen::Logical… already
  // give the new size. Every component hears it, in shown and hidden nodes alike.
  virtual void OnScreenResized() {}
  virtual void OnDestroy() {}
  // Names the fields the scene's builder wires (w.need / w.optional / w.needList).
  virtual void CheckWiring(WiringCheck& w) const { (void)w; }

  Node* GetNode() const { return node_; }
  template <class T>
  T* GetComponent() const;

  // A disabled component gets no Update (its node still draws unless the component draws).
  bool Enabled() const { return enabled_; }
  // A component stopped by its wiring check stays disabled.
  void SetEnabled(bool e) { enabled_ = e && !miswired_; }
  bool Started() const { return started_; }

  // Cloning (Node::Clone without a builder): a component that returns a copy of itself here is
  // copied into the clone; afterwards OnCloned lets it point its references at the clone's nodes
  // (map.Get(original) gives the copy). Components that return nullptr are left out of the copy.
  // Derive from Clonable<Self> to get Clone() from the copy constructor.
  virtual std::unique_ptr<Component> Clone() const { return nullptr; }
  virtual void OnCloned(const CloneMap& map) { (void)map; }

 private:
  friend class Node;
  friend class Engine;
  friend class Wiring;
  Node* node_ = nullptr;
  bool enabled_ = true;
  bool started_ = false;
  bool destroyed_ = false;
  bool miswired_ = false;
  // False when the class keeps the base's empty Update: the frame need not call it.
  bool updates_ = true;
};

// Whether a component class has an Update of its own. A class whose Update cannot be seen from
// here (private, or overloaded) counts as having one.
template <class T>
constexpr bool HasOwnUpdate() {
  if constexpr (requires { &T::Update; })
    return !std::is_same_v<decltype(&T::Update), void (Component::*)(float)>;
  else return true;
}

// Gives a component Clone() through its copy constructor.
template <class Derived, class Base = Component>
class Clonable : public Base {
 public:
  using Base::Base;
  std::unique_ptr<Component> Clone() const override {
    return std::make_unique<Derived>(static_cast<const Derived&>(*this));
  }
};

}  // namespace qf
