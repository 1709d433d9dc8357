// The only FFmpeg demuxers the player lets look at outside bytes: plain audio containers.
// Playlist and reference formats (hls, concat, and the like) are left out, so no file can make
// FFmpeg open another file or a URL. Shared by every reader that hands bytes to FFmpeg.
#pragma once

namespace AudioCore {

inline constexpr const char* audioDemuxerWhitelist =
    "mp3,flac,wav,w64,aiff,ogg,mov,aac,caf,matroska,wv,ape,tta,mpc,mpc8";

} // namespace AudioCore
