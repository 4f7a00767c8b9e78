/*
 * Gives the dice a 64-bit Mersenne Twister. Reseeding mixes the passed seed with the process id
 * and with the steady clock's tick count, split into two 32-bit halves.
 */
#include "game/random.h"

#include <unistd.h>

#include <chrono>

namespace rb {

void GameRandom::Reseed(int32_t seed) {
  const uint64_t fine =
      static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  std::seed_seq seq{static_cast<uint32_t>(seed), static_cast<uint32_t>(fine),
                    static_cast<uint32_t>(fine >> 32), static_cast<uint32_t>(getpid())};
  engine_.seed(seq);
}

double GameRandom::Next() {
  // 53 random bits: every value in [0, 1) equally likely, 1.0 never.
  return static_cast<double>(engine_() >> 11) * 0x1.0p-53;
}

}  // namespace rb
