// The dice's random numbers: uniform in [0, 1), reseeded from the time of
// day before every roll.
#pragma once
#include <cstdint>
#include <random>

#include "door/state.h"

namespace rb {

class GameRandom : public Session::Random {
 public:
  // The seed is the time of day; the program mixes in the sub-second part
  // and its own start so two nodes rolling in the same second differ.
  void Reseed(int32_t seed) override;
  double Next() override;

 private:
  std::mt19937_64 engine_{0x5eed};
};

}  // namespace rb
