// RIFF/WAVE files of 16-bit mono PCM.
#pragma once
#include "tools/content_io.h"

constexpr int SYNTH_RATE = 22050;

Bytes encode_wave(const std::vector<int16_t>& samples, int rate);
// Reads back a file written by encode_wave (the tests use it).
bool decode_wave(const Bytes& file, std::vector<int16_t>* samples, int* rate);
