// A play state over a store of the server's kind, with channels of known
// samples held in memory: what the fill and the engines read.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "PlayDll/play_state.h"
#include "audio/store/block_store.h"
#include "audio/store/channel_list.h"

namespace playdll::testing {

class StateFixture {
 public:
  StateFixture() {
    audio::StoreOptions options;
    options.mode = audio::StoreMode::Server;
    store_ = std::make_unique<audio::BlockStore>(options);
    state_ = std::make_unique<ServerPlayState>(*store_);
  }

  // A wave of n samples per channel whose sample p is value(channel, p).
  void Load(int bits, int channels, int rate, std::int32_t n,
            const std::function<std::int16_t(int, std::int32_t)>& value) {
    ServerPlayState& s = *state_;
    s.WaveBits = bits;
    s.WaveChannels = channels;
    s.WaveRate = rate;
    s.WaveFrames = n;
    for (int c = 1; c <= channels; ++c) {
      auto& list = c == 1 ? s.LeftChannel : s.RightChannel;
      list = std::make_unique<audio::BlockCarrBuffClass>(*store_);
      list->ReDimSize(n);
      for (std::int32_t p = 1; p <= n; ++p) list->WaveLR(p, value(c, p));
    }
    SetGeometry(s);
  }

  ServerPlayState& State() { return *state_; }
  audio::BlockStore& Store() { return *store_; }

 private:
  std::unique_ptr<audio::BlockStore> store_;
  std::unique_ptr<ServerPlayState> state_;
};

}  // namespace playdll::testing
