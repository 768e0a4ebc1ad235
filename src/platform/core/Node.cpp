/*
 * Keeps the scene tree: a parent owns its child nodes and components, and each child holds a plain
 * pointer back up, which the world-transform, visibility and ancestry walks follow on every call,
 * with nothing cached. Destruction takes two steps: nodes and components are flagged first, and
 * ReleaseDestroyed later frees them from the top down. The wants_ bits travel the other way,
 * pushed to the ancestors when work appears and cleared one node at a time by RecountWants. Moving
 * a node passes its ownership from Detach to AdoptChild.
 */
#include "platform/core/Node.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <typeinfo>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/ui/UiRect.h"

namespace qf {

Affine2 Affine2::Inverse() const {
  float det = a * d - b * c;
  // A flattened matrix (a zero scale, say) has no inverse; the all-zero result maps every point to
  // the origin instead of dividing by zero.
  if (std::fabs(det) < 1e-12f) return {0, 0, 0, 0, 0, 0};
  float id = 1.0f / det;
  Affine2 r{d * id, -b * id, -c * id, a * id, 0, 0};
  // The translation is undone in the inverted axes: scale 2 with tx 10 gives a = 0.5 and tx = -5,
  // so 14 maps back to 2.
  r.tx = -(r.a * tx + r.c * ty);
  r.ty = -(r.b * tx + r.d * ty);
  return r;
}

Node::Node(std::string name) : name_(std::move(name)) {
  if (Engine::Exists()) serial_ = Engine::Get().nextSerial++;
}

Node::~Node() {
  // Children first (their destructors notify their own components).
  while (!children_.empty()) {
    children_.pop_back();
  }
  for (auto& c : components_) {
    // DestroyComponent has already called OnDestroy for flagged components; the flag keeps that
    // call to one per component.
    if (c && !c->destroyed_) {
      c->destroyed_ = true;
      c->OnDestroy();
    }
  }
  components_.clear();
  if (Engine::Exists()) {
    // Routines hold a plain pointer to their owner, so they are stopped before it dangles; the
    // entries themselves stay in the list.
    for (auto& r : Engine::Get().routines)
      if (r->owner == this) r->stopped = true;
  }
}

Node* Node::Child(int i) const {
  if (i < 0 || i >= ChildCount()) return nullptr;
  return children_[size_t(i)].get();
}

int Node::SiblingIndex() const {
  if (!parent_) return 0;
  auto& s = parent_->children_;
  for (size_t i = 0; i < s.size(); ++i)
    if (s[i].get() == this) return int(i);
  return 0;
}

// The index is the final place, counted after the node has been taken out: in A B C D, moving A to
// 2 gives B C A D. Out-of-range values are clamped to the ends.
void Node::SetSiblingIndex(int index) {
  if (!parent_) return;
  auto& s = parent_->children_;
  int cur = SiblingIndex();
  index = std::clamp(index, 0, int(s.size()) - 1);
  if (cur == index) return;
  auto mine = std::move(s[size_t(cur)]);
  s.erase(s.begin() + cur);
  s.insert(s.begin() + index, std::move(mine));
}

Node* Node::CreateChild(std::string name) {
  auto n = std::make_unique<Node>(std::move(name));
  Node* raw = n.get();
  AdoptChild(std::move(n));
  return raw;
}

// The caller receives the only ownership, so dropping the result deletes this node. The former
// ancestors keep their wants_ bits until a recount.
std::unique_ptr<Node> Node::Detach() {
  if (!parent_) return nullptr;
  auto& s = parent_->children_;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i].get() == this) {
      auto mine = std::move(s[i]);
      s.erase(s.begin() + long(i));
      parent_ = nullptr;
      return mine;
    }
  }
  return nullptr;
}

// The child must already be detached from any former parent. A hidden child's wants_ bits are not
// passed up here; SetActive does that when it is shown.
void Node::AdoptChild(std::unique_ptr<Node> child, int index) {
  child->parent_ = this;
  if (child->wants_ && child->active_) NoteWants(child->wants_);
  if (index < 0 || index >= ChildCount()) children_.push_back(std::move(child));
  else children_.insert(children_.begin() + index, std::move(child));
}

bool Node::IsChildOf(const Node* ancestor) const {
  for (const Node* n = this; n; n = n->parent_)
    if (n == ancestor) return true;
  return false;
}

void Node::SetParent(Node* p, bool worldPositionStays) {
  if (!p) p = &Engine::Get().SceneRoot();
  if (p == parent_) return;
  // IsChildOf is true for the node itself as well, so this also rejects p == this; either case
  // would make a cycle that the upward walks never leave.
  if (p->IsChildOf(this)) {
    Log::Debug("Node::SetParent: ", name_, " cannot become a child of its own subtree");
    return;
  }
  // Must be read before Detach, while the old ancestors can still be reached.
  Vec3 world = WorldPosition();
  if (!parent_) {
    // A free node (not in any tree) cannot be re-parented: it is owned by whoever made it.
    Log::Debug("Node::SetParent: ", name_, " has no parent and is not owned by the tree");
    return;
  }
  auto mine = Detach();
  p->AdoptChild(std::move(mine));
  if (worldPositionStays) SetWorldPosition(world);
}

// Empty parts are skipped, so "/a//b" equals "a/b", and an empty path gives this node. The first
// child with a matching name is followed without going back: if only a second "a" has a "b", the
// result is nullptr.
Node* Node::Find(std::string_view path) const {
  const Node* cur = this;
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    if (part.empty()) continue;
    const Node* next = nullptr;
    for (auto& ch : cur->children_)
      if (!ch->destroyed_ && ch->name_ == part) {
        next = ch.get();
        break;
      }
    if (!next) return nullptr;
    cur = next;
  }
  return const_cast<Node*>(cur);
}

void Node::SetActive(bool active) {
  // While hidden the subtree was not counted above; its work is there again once shown.
  if (active && !active_ && wants_ && parent_) parent_->NoteWants(wants_);
  active_ = active;
}

void Node::NoteWants(uint8_t bits) {
  for (Node* n = this; n; n = n->parent_) n->wants_ |= bits;
}

// Takes one bit at a time and trusts the children's own bits, so they must be recounted before
// their parent or a stale bit survives here.
void Node::RecountWants(uint8_t bit) {
  bool any = false;
  for (auto& c : components_) {
    if (c->destroyed_) continue;
    if (bit == kWantsStart ? !c->started_ : c->updates_) {
      any = true;
      break;
    }
  }
  if (!any) {
    for (auto& ch : children_) {
      if (ch->active_ && !ch->destroyed_ && (ch->wants_ & bit)) {
        any = true;
        break;
      }
    }
  }
  wants_ = any ? uint8_t(wants_ | bit) : uint8_t(wants_ & ~bit);
}

bool Node::ActiveInHierarchy() const {
  for (const Node* n = this; n; n = n->parent_)
    if (!n->active_) return false;
  return true;
}

Affine2 Node::LocalMatrix() const {
  // Rotation about the view axis; rotations about x and y are flat projections (cosines),
  // so a 180 degree turn about y mirrors the node like a negative x scale.
  // Most nodes are not turned: cos(0) is 1 and sin(±0) is ±0, with no call.
  const float deg = kPi / 180.0f;
  const float ay = euler_.y * deg, ax = euler_.x * deg, az = euler_.z * deg;
  float sx = scale_.x * (ay == 0 ? 1.0f : std::cos(ay));
  float sy = scale_.y * (ax == 0 ? 1.0f : std::cos(ax));
  float cz = az == 0 ? 1.0f : std::cos(az), sz = az == 0 ? az : std::sin(az);
  Affine2 m{cz * sx, sz * sx, -sz * sy, cz * sy, position_.x, position_.y};
  // UI nodes: the position is relative to the anchor point in the parent's rectangle.
  if (parent_) {
    if (auto* pr = parent_->GetComponent<UiRect>()) {
      if (auto* r = GetComponent<UiRect>()) {
        // The anchor is a fraction of the parent's rectangle: with minimum (-100, -50), size (200,
        // 100) and anchor (0.5, 1), the offset is (0, 50).
        Vec2 pmin = pr->LocalMin();
        Vec2 psz = pr->Size();
        m.tx += pmin.x + r->Anchor().x * psz.x;
        m.ty += pmin.y + r->Anchor().y * psz.y;
      }
    }
  }
  return m;
}

Affine2 Node::WorldMatrix() const {
  Affine2 m = LocalMatrix();
  // Each parent multiplies from the left, so a point goes through the innermost transform first.
  for (const Node* n = parent_; n; n = n->parent_) m = n->LocalMatrix() * m;
  return m;
}

Vec3 Node::WorldPosition() const {
  Affine2 m = WorldMatrix();
  float z = position_.z;
  // Depth is a plain sum up the chain; the parents' scale and rotation do not affect it.
  for (const Node* n = parent_; n; n = n->parent_) z += n->position_.z;
  return {m.tx, m.ty, z};
}

void Node::SetWorldPosition(Vec3 p) {
  Affine2 parentM = parent_ ? parent_->WorldMatrix() : Affine2{};
  Affine2 local = LocalMatrix();
  // local translation without the anchor offset
  Vec2 anchorOffset{local.tx - position_.x, local.ty - position_.y};
  // Example in x: under a parent at 10 with scale 2, world 14 becomes 2; with an anchor offset of
  // 5 the stored position is -3.
  Vec2 lp = parentM.Inverse().Apply({p.x, p.y});
  float pz = 0;
  for (const Node* n = parent_; n; n = n->parent_) pz += n->position_.z;
  position_ = {lp.x - anchorOffset.x, lp.y - anchorOffset.y, p.z - pz};
}

void Node::Attach(std::unique_ptr<Component> c) {
  c->node_ = this;
  Component* raw = c.get();
  NoteWants(raw->updates_ ? kWantsStart | kWantsUpdate : kWantsStart);
  components_.push_back(std::move(c));
  // Awake comes last, so it can already reach its node and find itself and its siblings through
  // GetComponent.
  raw->Awake();
}

void Node::DestroyComponent(Component* c) {
  for (auto& mine : components_) {
    if (mine.get() == c && !c->destroyed_) {
      c->destroyed_ = true;
      // OnDestroy runs at once, but the memory stays until ReleaseDestroyed, so a component may
      // destroy itself from its own code.
      c->OnDestroy();
      if (Engine::Exists()) Engine::Get().destroyPending = true;
    }
  }
}

void Node::MarkDestroyed() {
  if (destroyed_) return;
  destroyed_ = true;
  for (auto& ch : children_) ch->MarkDestroyed();
}

void Node::Destroy() {
  if (persistentRoot_ || !parent_) {
    Log::Debug("Node::Destroy: ", name_, " is a root and stays");
    return;
  }
  MarkDestroyed();
  if (Engine::Exists()) Engine::Get().destroyPending = true;
}

void Node::DestroyChildren() {
  for (auto& ch : children_) ch->MarkDestroyed();
  if (!children_.empty() && Engine::Exists()) Engine::Get().destroyPending = true;
}

void Node::ReleaseDestroyed() {
  // First tell every doomed component, while everything is still alive, then free.
  std::vector<std::unique_ptr<Node>> doomed;
  // A destroyed child is taken out whole, since its destructor frees its subtree; only surviving
  // children are searched further.
  for (auto it = children_.begin(); it != children_.end();) {
    if ((*it)->destroyed_) {
      doomed.push_back(std::move(*it));
      it = children_.erase(it);
    } else {
      (*it)->ReleaseDestroyed();
      ++it;
    }
  }
  std::erase_if(components_, [](const std::unique_ptr<Component>& c) { return c->destroyed_; });
  // Cuts the upward link first, so walks started from OnDestroy end at the doomed node.
  for (auto& d : doomed) d->parent_ = nullptr;
  doomed.clear();  // destructors run OnDestroy children first
}

void Node::SetPersistent() {
  if (!Engine::Exists()) return;
  Node& proot = Engine::Get().PersistentRoot();
  if (IsChildOf(&proot)) return;
  if (!parent_) return;
  Vec3 w = WorldPosition();
  auto mine = Detach();
  proot.AdoptChild(std::move(mine));
  // Only the position is carried over from the world; rotation and scale keep their local values,
  // without what the old parents added.
  position_ = w;
}

bool Node::IsPersistent() const {
  return Engine::Exists() && IsChildOf(&Engine::Get().PersistentRoot());
}

void Node::CloneInto(Node& dst, CloneMap& map) const {
  map.Add(this, &dst);
  dst.position_ = position_;
  dst.euler_ = euler_;
  dst.scale_ = scale_;
  dst.active_ = active_;
  dst.sortOrder_ = sortOrder_;
  // The builder is handed on so that the copy can be cloned in turn. The original's components and
  // children are neither copied nor mapped, as the builder makes its own.
  if (builder_) {
    dst.builder_ = builder_;
    builder_(dst);
    return;
  }
  for (auto& c : components_) {
    if (c->destroyed_) continue;
    auto copy = c->Clone();
    if (!copy) continue;
    Component* raw = copy.get();
    // Attach is bypassed because it would call Awake before OnCloned has redirected the
    // references.
    copy->node_ = &dst;
    copy->started_ = false;
    copy->destroyed_ = false;
    // A copy of the same class has the same Update (or none).
    const Component &from = *c, &to = *copy;
    // When Clone returns another class, an Update is assumed, so that none is missed.
    copy->updates_ = typeid(from) == typeid(to) ? c->updates_ : true;
    dst.NoteWants(copy->updates_ ? kWantsStart | kWantsUpdate : kWantsStart);
    dst.components_.push_back(std::move(copy));
    map.Add(c.get(), raw);
  }
  for (auto& ch : children_) {
    if (ch->destroyed_) continue;
    Node* dc = dst.CreateChild(ch->name_);
    ch->CloneInto(*dc, map);
  }
}

Node* Node::Clone(Node* parent, bool keepTransform) const {
  if (!parent) parent = &Engine::Get().SceneRoot();
  Node* copy = parent->CreateChild(name_);
  CloneMap map;
  CloneInto(*copy, map);
  // Wire references inside the copy, then wake the copies (a builder's components woke already).
  std::function<void(Node&)> finish = [&](Node& n) {
    for (auto& c : n.components_) c->OnCloned(map);
    for (auto& ch : n.children_) finish(*ch);
  };
  // Two full passes: every OnCloned runs before the first Awake, so an Awake may use references to
  // any part of the copy.
  if (!builder_) {
    finish(*copy);
    std::function<void(Node&)> wake = [&](Node& n) {
      for (auto& c : n.components_) c->Awake();
      for (auto& ch : n.children_) wake(*ch);
    };
    wake(*copy);
  }
  // Reset after the Awake calls, so a transform they set on the top node is overwritten; nodes
  // below it keep theirs.
  if (!keepTransform) {
    copy->position_ = {0, 0, 0};
    copy->euler_ = {0, 0, 0};
    copy->scale_ = {1, 1, 1};
  }
  return copy;
}

Node* Node::Create(std::string name, Node* parent) {
  if (!parent) parent = &Engine::Get().SceneRoot();
  return parent->CreateChild(std::move(name));
}

}  // namespace qf
