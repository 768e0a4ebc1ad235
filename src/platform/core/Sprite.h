#pragma once
// A cell of a loaded picture sheet. One sprite pixel is one stage or canvas unit.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Image.h"
#include "platform/core/Math.h"

namespace qf {

struct PixelRuns;  // the sheet's runs of clear, solid and blended pixels (render/PixelRuns.h)

class Sprite {
 public:
  Sprite() = default;
  Sprite(std::shared_ptr<const Image> image, int x, int y, int w, int h, Vec2 pivot,
         std::string name)
      : image_(std::move(image)),
        x_(x),
        y_(y),
        w_(w),
        h_(h),
        pivot_(pivot),
        name_(std::move(name)) {}
  int Width() const { return w_; }
  int Height() const { return h_; }
  Vec2 Size() const { return {float(w_), float(h_)}; }
  // Pivot in 0..1 of the size, from the bottom-left; (0.5, 0.5) is the centre.
  Vec2 Pivot() const { return pivot_; }
  const std::string& Name() const { return name_; }
  // The sheet and the cell's top-left corner in it.
  const Image* Sheet() const { return image_.get(); }
  int X() const { return x_; }
  int Y() const { return y_; }
  // The sheet's pixel runs when they were made with it (sheets loaded or added), else nullptr.
  const PixelRuns* Runs() const { return runs_.get(); }
  void SetRuns(std::shared_ptr<const PixelRuns> runs) { runs_ = std::move(runs); }
  // RGBA of a pixel of the cell (x right, y down from the cell's top-left).
  uint32_t PixelAt(int x, int y) const {
    return image_->pixels[size_t(y_ + y) * size_t(image_->width) + size_t(x_ + x)];
  }

 private:
  std::shared_ptr<const Image> image_;
  std::shared_ptr<const PixelRuns> runs_;
  int x_ = 0, y_ = 0, w_ = 0, h_ = 0;
  Vec2 pivot_{0.5f, 0.5f};
  std::string name_;
};

}  // namespace qf
