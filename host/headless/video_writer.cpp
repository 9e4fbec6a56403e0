#include "host/headless/video_writer.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cctype>

#include "host/headless/library_log.h"

// How each format is written. The settings were chosen on 20 s of the animation (see
// bench/README.md): the picture's strokes change colour every frame and the dots are single
// pixels, so the encoders are told that the picture is drawn, not filmed.
struct VideoFormatSpec {
  VideoFormat format;
  std::string_view extension;
  const char* container;
  const char* encoder;
  AVPixelFormat pixels;
  int scale;
  int threads;          // the encoder's; 0: as many as the machine has
  const char* options;  // the encoder's, as "key=value:key=value"
};

namespace {

const VideoFormatSpec kFormats[] = {
    // x264's memory grows with its threads (about 17 MB each at 1280 x 960), look-ahead,
    // references and B-frames: 8 threads, 3 references, 3 B-frames and no look-ahead (so no
    // macroblock tree, which needs it) peak at 234 MB, in no more time than a thread per core,
    // 6 references, 5 B-frames and 40 frames of look-ahead, which took 650 MB. A fixed number
    // of threads also makes the bytes the same on any machine.
    {VideoFormat::kMp4, ".mp4", "mp4", "libx264", AV_PIX_FMT_YUV420P, 2, 8,
     "preset=medium:tune=animation:crf=24:refs=3:bf=3:rc-lookahead=0:mbtree=0"},
    // libvpx's good-quality mode takes several times as long for little gain on this picture.
    {VideoFormat::kWebm, ".webm", "webm", "libvpx-vp9", AV_PIX_FMT_YUV420P, 2, 0,
     "deadline=realtime:cpu-used=6:tune-content=screen:crf=37:row-mt=1:tile-columns=2"},
    // bgr0 holds the RGB bytes as they are, so a decoded frame is the picture exactly.
    {VideoFormat::kMkv, ".mkv", "matroska", "ffv1", AV_PIX_FMT_BGR0, 1, 0,
     "level=3:coder=range_def:context=1:slices=16"},
};

const VideoFormatSpec& SpecOf(VideoFormat format) {
  return *std::find_if(std::begin(kFormats), std::end(kFormats),
                       [&](const VideoFormatSpec& spec) { return spec.format == format; });
}

// A clock of 1001/60000 s: one tick per retrace of the 59.94 Hz display.
constexpr AVRational kRetraceTime = {1001, 60000};

// The libraries' errors with their last message (library_log.h).
constexpr auto ErrorText = LibraryErrorText;

}  // namespace

std::optional<VideoFormat> VideoFormatOf(std::string_view path) {
  for (const VideoFormatSpec& spec : kFormats) {
    const std::string_view ending = spec.extension;
    if (path.size() > ending.size() &&
        std::equal(ending.begin(), ending.end(), path.end() - long(ending.size()),
                   [](char a, char b) { return a == std::tolower(uint8_t(b)); })) {
      return spec.format;
    }
  }
  return std::nullopt;
}

// The MP4 muxer writes its index after the frames and then, for +faststart, reads the file
// back to put the index first; Matroska and WebM can be written front to back.
bool VideoNeedsSeeking(VideoFormat format) {
  return format == VideoFormat::kMp4;
}

VideoWriter::~VideoWriter() {
  sws_freeContext(scaler_);
  av_packet_free(&packet_);
  av_frame_free(&frame_);
  avcodec_free_context(&encoder_);
  if (container_) avio_closep(&container_->pb);
  avformat_free_context(container_);
}

bool VideoWriter::Open(const std::string& path, VideoFormat format, int width, int height,
                       std::string& error) {
  const LibraryCall call;
  ForgetLibraryMessages();
  const VideoFormatSpec& spec = SpecOf(format);
  return OpenEncoder(spec, path, width, height, error) && OpenScaler(spec, width, height, error) &&
         OpenFile(spec, path, error);
}

// The container, its one stream and the encoder that fills it, opened with the format's
// settings for pictures of `width` x `height` at the format's scale.
bool VideoWriter::OpenEncoder(const VideoFormatSpec& spec, const std::string& path, int width,
                              int height, std::string& error) {
  const AVCodec* codec = avcodec_find_encoder_by_name(spec.encoder);
  if (!codec) {
    error = std::string("FFmpeg's libraries have no ") + spec.encoder + " encoder";
    return false;
  }
  int result = avformat_alloc_output_context2(&container_, nullptr, spec.container, path.c_str());
  if (result < 0) {
    error = ErrorText(result);
    return false;
  }
  container_->flags |= AVFMT_FLAG_BITEXACT;  // no random identifiers: one run, one file
  encoder_ = avcodec_alloc_context3(codec);
  packet_ = av_packet_alloc();
  AVStream* stream = avformat_new_stream(container_, nullptr);
  if (!encoder_ || !packet_ || !stream) {
    error = ErrorText(AVERROR(ENOMEM));
    return false;
  }
  encoder_->width = width * spec.scale;
  encoder_->height = height * spec.scale;
  encoder_->pix_fmt = spec.pixels;
  encoder_->time_base = kRetraceTime;
  encoder_->framerate = av_inv_q(kRetraceTime);
  encoder_->sample_aspect_ratio = {1, 1};
  encoder_->thread_count = spec.threads;
  encoder_->bit_rate = 0;  // the quality alone sets the size
  if (spec.pixels == AV_PIX_FMT_YUV420P) {
    encoder_->color_range = AVCOL_RANGE_MPEG;
    encoder_->colorspace = AVCOL_SPC_BT709;
    encoder_->color_primaries = AVCOL_PRI_BT709;
    encoder_->color_trc = AVCOL_TRC_IEC61966_2_1;  // the picture's colours are sRGB
  }
  if (container_->oformat->flags & AVFMT_GLOBALHEADER) {
    encoder_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  }
  AVDictionary* options = nullptr;
  av_dict_parse_string(&options, spec.options, "=", ":", 0);
  result = avcodec_open2(encoder_, codec, &options);
  av_dict_free(&options);
  if (result < 0) {
    error = spec.encoder + std::string(": ") + ErrorText(result);
    return false;
  }
  stream->time_base = kRetraceTime;
  stream->avg_frame_rate = encoder_->framerate;
  avcodec_parameters_from_context(stream->codecpar, encoder_);
  return true;
}

// The frame that the encoder takes and the conversion of the RGB pictures into it: each
// picture of `width` x `height` pixels enlarged to the encoder's size.
bool VideoWriter::OpenScaler(const VideoFormatSpec& spec, int width, int height,
                             std::string& error) {
  height_ = height;
  frame_ = av_frame_alloc();
  if (!frame_) {
    error = ErrorText(AVERROR(ENOMEM));
    return false;
  }
  frame_->format = spec.pixels;
  frame_->width = encoder_->width;
  frame_->height = encoder_->height;
  frame_->color_range = encoder_->color_range;
  frame_->colorspace = encoder_->colorspace;
  if (const int result = av_frame_get_buffer(frame_, 0); result < 0) {
    error = ErrorText(result);
    return false;
  }
  // Each pixel repeated, never blended: the nearest source pixel.
  scaler_ = sws_getContext(width, height, AV_PIX_FMT_RGB24, encoder_->width, encoder_->height,
                           spec.pixels, SWS_POINT | SWS_ACCURATE_RND, nullptr, nullptr, nullptr);
  if (!scaler_) {
    error = "no conversion from RGB to the encoder's pixels";
    return false;
  }
  if (spec.pixels == AV_PIX_FMT_YUV420P) {
    const int* bt709 = sws_getCoefficients(SWS_CS_ITU709);
    sws_setColorspaceDetails(scaler_, bt709, 1, bt709, 0, 0, 1 << 16, 1 << 16);
  }
  return true;
}

// The file at `path`, and the container's header in it.
bool VideoWriter::OpenFile(const VideoFormatSpec& spec, const std::string& path,
                           std::string& error) {
  int result = avio_open(&container_->pb, path.c_str(), AVIO_FLAG_WRITE);
  if (result < 0) {
    error = ErrorText(result);
    return false;
  }
  AVDictionary* header = nullptr;
  if (spec.format == VideoFormat::kMp4) av_dict_set(&header, "movflags", "+faststart", 0);
  result = avformat_write_header(container_, &header);
  av_dict_free(&header);
  if (result < 0) {
    error = ErrorText(result);
    return false;
  }
  return true;
}

bool VideoWriter::WriteFrame(const RgbImage& picture, int64_t number, std::string& error) {
  const LibraryCall call;
  int result = av_frame_make_writable(frame_);
  if (result < 0) {
    error = ErrorText(result);
    return false;
  }
  const uint8_t* source[] = {picture.rgb.data()};
  const int source_stride[] = {picture.width * 3};
  sws_scale(scaler_, source, source_stride, 0, height_, frame_->data, frame_->linesize);
  frame_->pts = number;
  return Encode(frame_, error);
}

bool VideoWriter::Encode(const AVFrame* frame, std::string& error) {
  int result = avcodec_send_frame(encoder_, frame);
  while (result >= 0) {
    result = avcodec_receive_packet(encoder_, packet_);
    if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return true;
    if (result < 0) break;
    av_packet_rescale_ts(packet_, encoder_->time_base, container_->streams[0]->time_base);
    packet_->stream_index = 0;
    result = av_interleaved_write_frame(container_, packet_);
  }
  error = ErrorText(result);
  return false;
}

bool VideoWriter::Close(std::string& error) {
  const LibraryCall call;
  if (!Encode(nullptr, error)) return false;
  int result = av_write_trailer(container_);
  // Closing doesn't report a write that failed as it flushed; the context keeps it.
  if (result >= 0) avio_flush(container_->pb), result = container_->pb->error;
  if (result >= 0) result = avio_closep(&container_->pb);
  if (result < 0) {
    error = ErrorText(result);
    return false;
  }
  return true;
}
