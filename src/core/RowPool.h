#pragma once
// The grow-only row pool of the shop and option lists: a list holds one element placed in the
// scene, its template; asking for element `index` copies the template (under the template's
// parent, at scale `scale`) until the list is long enough, then places the element. Elements are
// never removed or hidden.
#include <vector>

#include "core/MyNodeUtil.h"
#include "platform/core/Node.h"

namespace qf {

template <class T>
T* GetPooledRow(std::vector<T*>& list, int index, float posX, float posY, float scale = 1) {
  if (list.empty() || !list[0] || index < 0) return nullptr;
  while (static_cast<int>(list.size()) <= index) {
    const T* tmpl = list[0];
    T* copy = Node::Instantiate(tmpl, tmpl->GetNode()->Parent());
    if (!copy) return nullptr;
    copy->GetNode()->SetLocalScale({scale, scale, 1});
    list.push_back(copy);
  }
  T* element = list[static_cast<size_t>(index)];
  Node* n = element->GetNode();
  MyNodeUtil::SetLocalPositionXY(*n, posX, posY);
  return element;
}

}  // namespace qf
