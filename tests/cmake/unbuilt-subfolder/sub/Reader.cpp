// A source of the sub-folder; never compiled (the project has no languages).
