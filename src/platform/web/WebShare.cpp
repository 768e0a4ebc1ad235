#include "platform/web/WebShare.h"

#include <emscripten.h>

#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/services/ShareSheet.h"

// clang-format off

// Hands the request to navigator.share: 1 when the browser took it (its answer comes later),
// 0 when it has no share sheet. The picture goes along as a file where the browser says it can
// share one; the player closing the sheet is no failure, anything else opens the game's overlay.
EM_JS(int, qf_web_share, (const char* textPtr, const char* urlPtr, const char* pathPtr), {
  if (!navigator.share) return 0;
  var data = {text : UTF8ToString(textPtr)};
  var url = UTF8ToString(urlPtr);
  if (url) data.url = url;
  var path = UTF8ToString(pathPtr);
  try {
    if (path && typeof File === 'function' && navigator.canShare && FS.analyzePath(path).exists) {
      var name = path.substring(path.lastIndexOf('/') + 1);
      var file = new File([FS.readFile(path)], name, {type : 'image/png'});
      if (navigator.canShare({files : [file]})) data.files = [file];
    }
  } catch (e) {
    console.warn('quilbyfardon: the screenshot cannot go with the share:', e);
  }
  function failed(why) {
    if (Module['_qf_web_share_failed']) {
      var size = lengthBytesUTF8(why) + 1;
      Module.qfShareFailure = why;
      Module['_qf_web_share_failed'](size);
    }
  }
  try {
    var shared = navigator.share(data);
    if (shared && shared.then) {
      shared.then(function() {}, function(err) {
        if (err && err.name === 'AbortError') return;  // the player closed the sheet
        failed(String((err && (err.name + ': ' + err.message)) || err));
      });
    }
  } catch (e) {
    return 0;
  }
  return 1;
});
EM_JS(void, qf_web_share_failure_text, (char* out, int size), {
  stringToUTF8(Module.qfShareFailure || "", out, size);
  Module.qfShareFailure = "";
});

// Puts the text on the clipboard: the browser's clipboard where the page may use it (a secure
// page: https, or the machine's own address), else a hidden text area copied the old way.
// 1 when the copy was made or is on its way (a failure on the way is told later), 0 when it
// cannot be made.
EM_JS(int, qf_web_copy_text, (const char* textPtr), {
  var text = UTF8ToString(textPtr);
  function oldWay() {
    var area = document.createElement('textarea');
    area.value = text;
    area.setAttribute('readonly', "");
    area.style.cssText = 'position:fixed;left:0;top:0;opacity:0;font-size:16px;pointer-events:none';
    document.body.appendChild(area);
    var ok = false;
    try {
      area.select();
      area.setSelectionRange(0, text.length);
      ok = document.execCommand('copy');
    } catch (e) {
      ok = false;
    }
    document.body.removeChild(area);
    return ok;
  }
  if (navigator.clipboard && navigator.clipboard.writeText && window.isSecureContext) {
    navigator.clipboard.writeText(text).then(function() {}, function(err) {
      if (oldWay()) return;
      if (Module['_qf_web_copy_failed']) Module['_qf_web_copy_failed']();
    });
    return 1;
  }
  return oldWay() ? 1 : 0;
});

// Hands the picture at path to the player as a download of its own name: 1 when the download
// was started, 0 when there is no such picture or the page cannot download.
EM_JS(int, qf_web_save_picture, (const char* pathPtr), {
  var path = UTF8ToString(pathPtr);
  try {
    if (!path || !FS.analyzePath(path).exists) return 0;
    var url = URL.createObjectURL(new Blob([FS.readFile(path)], {type : 'image/png'}));
    var a = document.createElement('a');
    a.href = url;
    a.download = path.substring(path.lastIndexOf('/') + 1);
    a.style.display = 'none';
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(function() { URL.revokeObjectURL(url); }, 60000);
    return 1;
  } catch (e) {
    console.warn('quilbyfardon: the picture cannot be saved:', e);
    return 0;
  }
});

// clang-format on

namespace qf::web {

void InstallWebShare() {
  ShareSheet::SetSystemSheet([](const ShareRequest& r) {
    return qf_web_share(r.text.c_str(), r.url.c_str(), r.imagePath.c_str()) != 0;
  });
  ShareSheet::SetClipboardWriter([](const std::string& text, std::string* why) {
    if (qf_web_copy_text(text.c_str())) return true;
    if (why) *why = "the browser gives this page no clipboard";
    return false;
  });
  // a page cannot open a folder of the phone's: the overlay saves the picture instead
  ShareSheet::SetPictureSaver(
      [](const std::string& path) { return qf_web_save_picture(path.c_str()) != 0; });
}

void UninstallWebShare() {
  ShareSheet::SetSystemSheet(nullptr);
  ShareSheet::SetClipboardWriter(nullptr);
  ShareSheet::SetPictureSaver(nullptr);
}

}  // namespace qf::web

// The browser's share sheet failed (not closed by the player): the game's overlay takes over.
extern "C" EMSCRIPTEN_KEEPALIVE void qf_web_share_failed(int size) {
  std::vector<char> why(size_t(size > 0 ? size : 1), '\0');
  qf_web_share_failure_text(why.data(), int(why.size()));
  qf::Log::Debug("share sheet: the browser's share sheet failed: ", why.data());
  qf::ShareSheet::ShowOverlay();
}

// The browser's clipboard refused a copy the overlay had already reported made.
extern "C" EMSCRIPTEN_KEEPALIVE void qf_web_copy_failed() {
  qf::ShareSheet::NoteCopyFailed("the browser refused the clipboard");
}
