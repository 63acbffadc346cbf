# The LINKS control opens the panel of outside pages and closes it again.
# A headless run opens no browser: it only notes the address in the log.
frames 5
expect-hidden LinksPanel
press ToggleLinks
expect-shown LinksPanel
expect-shown YouTubeBut
press OpenYouTube
press OpenPrivacyPolicy
press ToggleLinks
expect-hidden LinksPanel
