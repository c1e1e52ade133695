// Values several files of the program share: message numbers of the string table and job
// numbers of the dispatcher. One definition each, so that the files can be compiled together.
#pragma once

inline constexpr unsigned kIdsMainTitle = 10346;  // title of the main window without a file

inline constexpr unsigned kJobReadAll = 1;      // read the whole parameter set
inline constexpr unsigned kJobSimulation = 18;  // control-system simulation
