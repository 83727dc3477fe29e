/*
 * Reads the sink and engine settings into a SinkChoice and makes the sinks that fit it. The parsed
 * choice is copied into the factory, which picks the sink class each time one is asked for.
 */
#include <string>

#include "PlayDll/alsa_sink.h"
#include "PlayDll/pcm_sink.h"
#include "PlayDll/virtual_sink.h"
#include "platform/base/text.h"

namespace playdll {

plx::Result<SinkChoice> ParseSinkChoice(std::string_view sink, std::string_view engines) {
  SinkChoice choice;
  // Split at the first colon only, so a device name may hold more of them: "alsa:plughw:1,0" gives
  // the kind "alsa" and the device "plughw:1,0". Blank text means alsa, with the device SinkChoice
  // starts with.
  const std::string text(plx::Trim(sink));
  const std::size_t colon = text.find(':');
  const std::string kind = text.substr(0, colon);
  const std::string rest = colon == std::string::npos ? std::string() : text.substr(colon + 1);
  if (kind.empty() || kind == "alsa") {
    choice.kind = SinkChoice::Kind::Alsa;
    if (!rest.empty()) choice.device = rest;
  } else if (kind == "virtual" || kind == "virtual-realtime") {
    choice.kind = kind == "virtual" ? SinkChoice::Kind::Virtual : SinkChoice::Kind::VirtualRealtime;
    choice.file = rest;
  } else {
    return plx::Failure{"an unknown sink \"" + text +
                        "\" (alsa[:DEVICE], virtual:FILE, "
                        "virtual-realtime:FILE)"};
  }
  const std::string list(plx::Trim(engines));
  if (!list.empty()) {
    // A list replaces the default set, so both engines go off before the named ones are turned on:
    // "stream" leaves waveout off. An empty list keeps the defaults.
    choice.streamEngine = choice.waveOutEngine = false;
    for (const std::string& part : plx::Split(list, ",")) {
      const std::string name(plx::Trim(part));
      if (name == "stream")
        choice.streamEngine = true;
      else if (name == "waveout")
        choice.waveOutEngine = true;
      else
        return plx::Failure{"an unknown engine \"" + name + "\" (stream, waveout)"};
    }
  }
  return choice;
}

namespace {

class Factory final : public SinkFactory {
 public:
  Factory(SinkChoice choice, EventLoop& loop) : choice_(std::move(choice)), loop_(loop) {}
  std::unique_ptr<PcmSink> Make(SinkRoad road) override {
    // Both virtual kinds get the same class; they differ in the loop's clock, which RunServer
    // makes a stepped one for Virtual only.
    if (choice_.kind == SinkChoice::Kind::Alsa)
      return std::make_unique<AlsaSink>(loop_, road, choice_.device);
    return std::make_unique<VirtualSink>(loop_, road, choice_.file);
  }
  const SinkChoice& Choice() const override { return choice_; }

 private:
  SinkChoice choice_;
  EventLoop& loop_;
};

}  // namespace

std::unique_ptr<SinkFactory> MakeSinkFactory(const SinkChoice& choice, EventLoop& loop) {
  return std::make_unique<Factory>(choice, loop);
}

}  // namespace playdll
