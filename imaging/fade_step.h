#pragma once
// The fade curves of the image control's cross-fade. A curve reads the phase, gives the old
// and the new picture's alpha for that phase (both in 0 .. A), advances the phase in place by
// max(Step, 1) without passing the curve's end phase, and answers whether the phase it read
// lay before that end, i.e. whether more steps follow. A run starts at phase 0, so a curve
// with end phase E takes one step per phase 0, s, 2s, ... below E plus one at E, and its last
// step always shows the old picture at 0 and the new one at A.
#include <cstdint>

namespace imaging {

using TFadeStep = bool (*)(std::int32_t& Phase, std::int32_t Step, std::uint8_t A, std::uint8_t& OldAlpha,
                           std::uint8_t& NewAlpha);

// Both pictures change at once, linearly; end phase A.
bool FadeLine(std::int32_t& Phase, std::int32_t Step, std::uint8_t A, std::uint8_t& OldAlpha, std::uint8_t& NewAlpha);
// Both change at once along a quarter sine (phase in degrees); end phase 90.
bool FadeSinCos(std::int32_t& Phase, std::int32_t Step, std::uint8_t A, std::uint8_t& OldAlpha,
                std::uint8_t& NewAlpha);
// First the new picture comes in over the full old one, then the old one goes under the full
// new one. Linear; end phase 2 * A.
bool FadeLineCoherent(std::int32_t& Phase, std::int32_t Step, std::uint8_t A, std::uint8_t& OldAlpha,
                      std::uint8_t& NewAlpha);
// Coherent along a sine: fast at first, slow near full; end phase 180.
bool FadeSinCoherent(std::int32_t& Phase, std::int32_t Step, std::uint8_t A, std::uint8_t& OldAlpha,
                     std::uint8_t& NewAlpha);
// Coherent along a cosine: slow at first, fast near full; end phase 180.
bool FadeCosCoherent(std::int32_t& Phase, std::int32_t Step, std::uint8_t A, std::uint8_t& OldAlpha,
                     std::uint8_t& NewAlpha);

}  // namespace imaging
