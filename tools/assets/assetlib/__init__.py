"""Kestrix asset tools: text sources in, PNG / WAV / Ogg out, byte for byte reproducible."""
