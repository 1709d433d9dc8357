// The only FFmpeg demuxers the player lets look at outside bytes: plain audio containers.
// Playlist and reference formats (hls, concat, and the like) are left out, so no file can make
// FFmpeg open another file or a URL. DemuxerInput applies it for every reader of outside bytes.
#pragma once

namespace AudioCore {

inline constexpr const char* audioDemuxerWhitelist =
    "mp3,flac,wav,w64,aiff,ogg,mov,aac,caf,matroska,wv,ape,tta,mpc,mpc8";

} // namespace AudioCore
