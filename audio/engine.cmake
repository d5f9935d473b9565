# The main window's recording and playback operations and their pure rules.
add_library(varnelo_audio_engine STATIC
    AudioEngine.cpp AudioEngine.h
    PlaybackSource.cpp PlaybackSource.h
    OutputNaming.cpp OutputNaming.h
    EncoderSetup.cpp EncoderSetup.h
    LengthLimit.cpp LengthLimit.h
    PartBoundary.cpp PartBoundary.h
    SoundGaps.cpp SoundGaps.h
    TimeText.cpp TimeText.h
    PlayBarMapping.cpp PlayBarMapping.h)
# Qt Core only: the engine shows its messages through its host (IEngineHost).
target_link_libraries(varnelo_audio_engine
    PUBLIC varnelo_engine_state varnelo_settings_file varnelo_audio_api Qt6::Core
    PRIVATE varnelo_bounded_file)
