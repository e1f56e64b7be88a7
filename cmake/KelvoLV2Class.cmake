# Declares the LV2 plug-in an analyser in the dsp.ttl JUCE wrote (cmake -P,
# with TTL and URI): hosts take the first type that is not lv2:Plugin as the
# plug-in's class. The file already declares the lv2: prefix.
file(READ "${TTL}" description)
string(FIND "${description}" "lv2:AnalyserPlugin" found)
if(found EQUAL -1)
    file(APPEND "${TTL}" "\n<${URI}>\n\ta lv2:AnalyserPlugin .\n")
endif()
