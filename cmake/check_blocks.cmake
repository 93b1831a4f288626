# The blocks of a guide against the rules of its samples; see vorn_guide_samples in
# VornSamples.cmake. PROBLEMS is the file in which reading the guide listed what it found.
cmake_minimum_required(VERSION 3.25)
file(READ "${PROBLEMS}" problems)
if(NOT problems STREQUAL "")
  message(FATAL_ERROR "the guide's blocks break the rules of its samples:\n${problems}")
endif()
