#include <gtest/gtest.h>

#include <vector>

#include "platform/core/App.h"
#include "platform/core/Component.h"
#include "platform/core/Node.h"
#include "platform/core/Scenes.h"
#include "platform/headless/HeadlessApp.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiSlider.h"

namespace qf {
namespace {

struct Counter : Component {
  int* awake;
  int* start;
  int* update;
  int* destroyed;
  Counter(int* a, int* s, int* u, int* d) : awake(a), start(s), update(u), destroyed(d) {}
  void Awake() override { ++*awake; }
  void Start() override { ++*start; }
  void Update(float) override { ++*update; }
  void OnDestroy() override { ++*destroyed; }
};

TEST(NodeTree, FindPathsAndReparent) {
  HeadlessApp app;
  Node* a = Node::Create("a");
  Node* b = a->CreateChild("b");
  Node* c = b->CreateChild("c");
  EXPECT_EQ(a->Find("b/c"), c);
  EXPECT_EQ(a->Find("b/x"), nullptr);
  Node* d = Node::Create("d");
  d->SetLocalPosition({10, 0, 0});
  c->SetLocalPosition({1, 2, 0});
  c->SetParent(d);
  EXPECT_EQ(c->Parent(), d);
  EXPECT_EQ(b->ChildCount(), 0);
  // The local position (1, 2, 0) is kept on reparenting and now counts from d: 10 + 1 = 11.
  EXPECT_FLOAT_EQ(c->WorldPosition().x, 11);
  // a node cannot be moved into its own subtree
  d->SetParent(c);
  // The refused move leaves d where it was; accepting it would have cut d and c off from the root
  // in a loop.
  EXPECT_EQ(d->Parent(), &Scenes::Root());
}

TEST(NodeTree, LifeCycleAndDeferredDestroy) {
  HeadlessApp app;
  int awake = 0, start = 0, update = 0, destroyed = 0;
  Node* n = Node::Create("n");
  n->AddComponent<Counter>(&awake, &start, &update, &destroyed);
  EXPECT_EQ(awake, 1);
  EXPECT_EQ(start, 0);
  app.Step(2);
  EXPECT_EQ(start, 1);
  EXPECT_EQ(update, 2);
  n->SetActive(false);
  app.Step(1);
  EXPECT_EQ(update, 2);  // hidden nodes get no update
  n->SetActive(true);
  n->Destroy();
  EXPECT_EQ(destroyed, 0);  // not before the end of the frame
  app.Step(1);
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(Scenes::Root().ChildCount(), 0);
}

// Lookups by class give what a cast of each component gives, the first time for a class and
// every time after: the class itself, a base class, a second base, nothing, a destroyed one.
struct Tag {
  virtual ~Tag() = default;
};
struct Tagged : Component, Tag {};
struct TaggedButton : UiButton, Tag {};

TEST(NodeTree, LookupsByClassFindWhatACastFinds) {
  HeadlessApp app;
  Node* n = Node::Create("n");
  auto* rect = n->AddComponent<UiRect>();
  auto* gone = n->AddComponent<UiSlider>();
  auto* button = n->AddComponent<UiButton>();
  auto* tagged = n->AddComponent<Tagged>();
  auto* both = n->AddComponent<TaggedButton>();
  n->DestroyComponent(gone);
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(n->GetComponent<UiRect>(), rect);
    EXPECT_EQ(n->GetComponent<UiButton>(), button);
    EXPECT_EQ(n->GetComponent<UiPointerHandler>(), button);
    EXPECT_EQ(n->GetComponent<UiSlider>(), nullptr);
    EXPECT_EQ(n->GetComponent<UiImage>(), nullptr);
    EXPECT_EQ(n->GetComponent<Tag>(), static_cast<Tag*>(tagged));
    EXPECT_EQ(n->GetComponents<UiButton>(), (std::vector<UiButton*>{button, both}));
    EXPECT_EQ(n->GetComponents<Tag>(),
              (std::vector<Tag*>{static_cast<Tag*>(tagged), static_cast<Tag*>(both)}));
    EXPECT_EQ(n->GetComponents<UiPointerHandler>().size(), 2u);
  }
}

}  // namespace
}  // namespace qf
