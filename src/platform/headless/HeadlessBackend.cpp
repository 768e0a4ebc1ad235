#include "platform/Engine.h"

namespace qf {

namespace {
class HeadlessBackend : public Backend {
 public:
  bool Headless() const override { return true; }
  int WindowWidth() const override { return Engine::Get().logicalW; }
  int WindowHeight() const override { return Engine::Get().logicalH; }
};
}  // namespace

std::unique_ptr<Backend> MakeHeadlessBackend() { return std::make_unique<HeadlessBackend>(); }

}  // namespace qf
