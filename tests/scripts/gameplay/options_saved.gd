# The options are saved as they are chosen and are back after the drive starts again: the volumes
# step by 10 and stay within 0 to 100; the graphics quality is one of three presets.
set carsel int 1
load-scene 1
frames 1
press OpenMenu
press ShowOptions
press ShowPage3
expect-text OptionsPanel/OptionsSound/MasterVolume/Value "100%"
press MasterLouder
expect volume int 100
press EngineQuieter
press EngineQuieter
press EngineQuieter
expect enginevolume int 70
press MasterQuieter
expect volume int 90
press ShowPage2
press SetQualityLow
expect quality int 0
load-scene 1
frames 1
expect-field SoundSettings volume == 90
expect-field SoundSettings enginevolume == 70
expect-field SoundSettings effectsvolume == 100
expect-text OptionsPanel/OptionsSound/EngineVolume/Value "70%"
expect-field GraphicsSettings quality == 0
