#pragma once
// The scene tree. Every scene is one tree under the scene root (Scenes::Root()); nodes marked
// persistent hang under a root of their own that survives scene loads.
//
// Destroy() and DestroyChildren() take effect at the end of the frame, so a node may destroy
// itself or its siblings from inside Update. Adding or re-parenting nodes while the engine walks
// the tree is safe: nodes added during a frame get their first Update in the next frame.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace qf {

// 2D affine transform: x' = a*x + c*y + tx, y' = b*x + d*y + ty.
struct Affine2 {
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
  Affine2 operator*(const Affine2& o) const {
    return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
            b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
  }
  Vec2 Apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  Vec2 ApplyVector(Vec2 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
  Affine2 Inverse() const;
};

class Node {
 public:
  explicit Node(std::string name = "Node");
  ~Node();
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;

  // --- identity and tree ---
  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  Node* Parent() const { return parent_; }
  const std::vector<std::unique_ptr<Node>>& Children() const { return children_; }
  int ChildCount() const { return static_cast<int>(children_.size()); }
  Node* Child(int i) const;  // nullptr when out of range
  int SiblingIndex() const;
  void SetSiblingIndex(int index);  // move among siblings (draw order)
  Node* CreateChild(std::string name);
  // Move this node under p (nullptr = the scene root). Local position, rotation and scale are
  // kept unless worldPositionStays, which keeps the world position instead.
  void SetParent(Node* p, bool worldPositionStays = false);
  // "a/b/c": a child named a, its child b, its child c. nullptr when there is none.
  Node* Find(std::string_view path) const;
  bool IsChildOf(const Node* ancestor) const;  // true for the node itself too

  // --- show and hide ---
  void SetActive(bool active);
  bool ActiveSelf() const { return active_; }
  bool ActiveInHierarchy() const;

  // --- transform (degrees for rotation; z is the view axis) ---
  Vec3 LocalPosition() const { return position_; }
  void SetLocalPosition(Vec3 p) { position_ = p; }
  Vec3 LocalEuler() const { return euler_; }
  void SetLocalEuler(Vec3 e) { euler_ = e; }
  Vec3 LocalScale() const { return scale_; }
  void SetLocalScale(Vec3 s) { scale_ = s; }
  Vec3 WorldPosition() const;
  void SetWorldPosition(Vec3 p);
  // The 2D part of the local and world transforms, as the renderer and hit-testing use them.
  // For UI nodes the local transform includes the anchor offset inside the parent's rectangle.
  Affine2 LocalMatrix() const;
  Affine2 WorldMatrix() const;

  // Drawing order among siblings: lower first; equal values keep the hierarchy order.
  void SetSortOrder(int order) { sortOrder_ = order; }
  int SortOrder() const { return sortOrder_; }

  // --- components ---
  template <class T, class... A>
  T* AddComponent(A&&... args) {
    auto c = std::make_unique<T>(std::forward<A>(args)...);
    T* raw = c.get();
    static_cast<Component*>(raw)->updates_ = HasOwnUpdate<T>();
    Attach(std::move(c));
    return raw;
  }
  template <class T>
  T* GetComponent() const {
    for (auto& c : components_)
      if (auto* t = As<T>(c.get()); t && !c->destroyed_) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (auto* t = As<T>(c.get()); t && !c->destroyed_) out.push_back(t);
    return out;
  }
  // The component as a T, or nullptr: what dynamic_cast gives, but whether a class is a T is
  // the same for all its components, so it is asked once per class and kept (a dynamic_cast that
  // finds nothing compares class names); a component of class T itself needs no cast at all.
  template <class T>
  static T* As(Component* c) {
    const Component& component = *c;
    const std::type_info* type = &typeid(component);
    if constexpr (requires { static_cast<T*>(c); })
      if (type == &typeid(T)) return static_cast<T*>(c);
    struct Slot {
      const std::type_info* type = nullptr;
      bool is = false;
    };
    thread_local Slot slots[32];
    Slot& s = slots[(reinterpret_cast<uintptr_t>(type) >> 4) & 31];
    if (s.type != type) s = {type, dynamic_cast<T*>(c) != nullptr};
    return s.is ? dynamic_cast<T*>(c) : nullptr;
  }
  // Depth first, this node first; includeInactive as in "also look into hidden subtrees".
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !active_) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (auto& ch : children_)
      if (auto* t = ch->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  T* GetComponentInParent() const {
    for (const Node* n = this; n; n = n->parent_)
      if (auto* t = n->GetComponent<T>()) return t;
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }
  void DestroyComponent(Component* c);  // end of frame

  // --- life ---
  void Destroy();          // this node and its subtree, at the end of the frame
  void DestroyChildren();  // all children, at the end of the frame
  bool IsDestroyed() const { return destroyed_; }
  // Survives scene loads (services' nodes). A node with a parent is first moved to the top.
  void SetPersistent();
  bool IsPersistent() const;

  // --- templates ---
  // A builder makes a fresh copy of this node's contents: Clone() creates a node of the same
  // name under the new parent, copies the transform and active state, and runs the builder on
  // it. Without a builder Clone() copies the subtree and every component that supports Clone().
  void SetBuilder(std::function<void(Node&)> builder) { builder_ = std::move(builder); }
  bool HasBuilder() const { return static_cast<bool>(builder_); }
  // The copy is created at the origin with no rotation and scale (1,1,1) unless keepTransform.
  Node* Clone(Node* parent, bool keepTransform = false) const;

  // Top-level node in the current scene (nullptr parent = scene root).
  static Node* Create(std::string name, Node* parent = nullptr);
  // Copy of a template under a parent (see Clone); returns the component of the copy
  // that corresponds to `original` (same index on the copied node).
  template <class T>
  static T* Instantiate(const T* original, Node* parent) {
    const Node* src = original->GetNode();
    Node* copy = src->Clone(parent);
    return copy ? copy->GetComponent<T>() : nullptr;
  }

  // Engine internals.
  void Attach(std::unique_ptr<Component> c);
  void ReleaseDestroyed();         // drop destroyed children and components (end of frame)
  std::unique_ptr<Node> Detach();  // remove from the parent, returning ownership
  void AdoptChild(std::unique_ptr<Node> child, int index = -1);
  uint64_t Serial() const { return serial_; }
  // What the frame's walks may find in this subtree, this node included: a component that has
  // not started (kWantsStart), a component with an Update of its own (kWantsUpdate). A hidden
  // child's subtree counts once it is shown again. A bit may stay set after its work is gone
  // (the next walk through clears it), never clear while there is some.
  static constexpr uint8_t kWantsStart = 1, kWantsUpdate = 2;
  uint8_t Wants() const { return wants_; }
  // After a walk through this node and its children: sets the bit as they now are.
  void RecountWants(uint8_t bit);

 private:
  friend class Engine;
  void NoteWants(uint8_t bits);  // on this node and every ancestor
  void MarkDestroyed();
  void CloneInto(Node& dst, CloneMap& map) const;

  std::string name_;
  Node* parent_ = nullptr;
  std::vector<std::unique_ptr<Node>> children_;
  std::vector<std::unique_ptr<Component>> components_;
  Vec3 position_{0, 0, 0};
  Vec3 euler_{0, 0, 0};
  Vec3 scale_{1, 1, 1};
  int sortOrder_ = 0;
  bool active_ = true;
  bool destroyed_ = false;
  bool persistentRoot_ = false;
  uint8_t wants_ = 0;
  uint64_t serial_ = 0;
  std::function<void(Node&)> builder_;
};

// Maps the nodes and components of a cloned subtree to their copies.
class CloneMap {
 public:
  Node* Get(const Node* original) const {
    auto it = nodes_.find(original);
    return it == nodes_.end() ? const_cast<Node*>(original) : it->second;
  }
  template <class T>
  T* Get(const T* original) const {
    auto it = comps_.find(static_cast<const Component*>(original));
    return it == comps_.end() ? const_cast<T*>(original) : static_cast<T*>(it->second);
  }
  void Add(const Node* o, Node* c) { nodes_[o] = c; }
  void Add(const Component* o, Component* c) { comps_[o] = c; }

 private:
  std::unordered_map<const Node*, Node*> nodes_;
  std::unordered_map<const Component*, Component*> comps_;
};

template <class T>
T* Component::GetComponent() const {
  return node_ ? node_->GetComponent<T>() : nullptr;
}

}  // namespace qf
