// Sound files into PCM for OpenAL buffers.
//
// Usage:
//   ALsizei size; ALenum format; ALsizei freq;
//   void* pcm = CDReadAudioFileForOpenAL(path, &size, &format, &freq);   // null on failure
//   ... alBufferData(buffer, format, pcm, size, freq); free(pcm);
//
// ".wav" files (any case) and files without an extension go to the wave reader, which takes linear PCM,
// little-endian, mono or stereo, 8 or 16 bits and refuses everything else; other extensions are decoded
// by FFmpeg into 16-bit PCM. Both readers take the same sample rates (platform::isAcceptedSampleRate),
// answer null for a file with no whole frame of sound, and keep the frames before the cut of uncompressed
// data that ends early (logged); a compressed file that does not decode whole is refused (logged). The
// returned block is malloc'ed; the caller frees it with free().
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// OpenAL's types, without its header.
using CDALsizei = int;
using CDALenum = int;

void* CDReadAudioFileForOpenAL(const std::string& path, CDALsizei* outDataSize, CDALenum* outDataFormat,
                               CDALsizei* outSampleRate);
void* CDReadPCMFromWaveFile(const std::string& path, CDALsizei* outDataSize, CDALenum* outDataFormat,
                            CDALsizei* outSampleRate);
void* CDDecodeAudioFileToPCM(const std::string& path, CDALsizei* outDataSize, CDALenum* outDataFormat,
                             CDALsizei* outSampleRate);

// The wave reader's parser over bytes in memory (the file reader reads the file and calls it).
// `outTruncated`, when given, is set when the data chunk runs past the end and only its start was taken.
void* CDParseWaveData(const uint8_t* bytes, std::size_t length, CDALsizei* outDataSize, CDALenum* outDataFormat,
                      CDALsizei* outSampleRate, bool* outTruncated = nullptr);

// Looks up the mixer-rate extension once and, when the OpenAL in use has it, applies the rate.
void cdApplyMixerOutputRate(double rate);
