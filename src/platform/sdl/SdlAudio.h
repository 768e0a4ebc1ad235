#pragma once
// Sound of the SDL backend: SDL_mixer on the machine's sound device.
namespace qf {

// Opens the sound device and makes SDL_mixer the audio device; false (and silence) without one.
bool OpenSdlAudio();
void CloseSdlAudio();

}  // namespace qf
