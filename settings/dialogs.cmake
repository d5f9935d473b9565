# The settings, recording source and output directory dialogs.
add_library(varnelo_settings_ui STATIC
    SettingsDialog.cpp SettingsDialogLayout.cpp SettingsDialog.h
    SourceDialog.cpp SourceDialog.h
    OutputFolderDialog.cpp OutputFolderDialog.h
    HelpPages.cpp HelpPages.h
    UpDown.cpp UpDown.h)
target_link_libraries(varnelo_settings_ui
    PUBLIC varnelo_settings_file varnelo_audio_api varnelo_shell varnelo_dialog_style
           varnelo_core Qt6::Widgets)
