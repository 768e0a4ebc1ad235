#pragma once
// Sound of the browser build: the page's Web Audio, reached through a small script layer.
//
// Clips are the game's sound files as the page has them: a WAV file, or the synthesiser's
// source (.snd), which is played into samples in the page. Nothing of this delays the first
// frame: the audio context is made at the second frame (a browser's first one may take a tenth
// of a second and more), and the sources are played into samples a slice per frame from then
// on, what the game waits for first, then the effects, the music and the jingles. A sound asked
// for before its samples are ready waits for them (a loop then starts from its beginning, so the
// title music begins as soon as it can; an effect that would have ended meanwhile is dropped).
//
// Phone browsers start the page's audio only after a tap: the audio context is resumed on every
// touchend, click and keydown. A hidden page (another tab, a locked phone) suspends it, and
// coming back resumes it where it stopped.
#include <string>

namespace qf {

// Makes the page's Web Audio the audio device; false (and silence) when the page has none.
bool OpenWebAudio();
void CloseWebAudio();

// What the page's audio is doing, for the tests of the page: "none", "suspended", "running" or
// "closed".
std::string WebAudioState();

}  // namespace qf
