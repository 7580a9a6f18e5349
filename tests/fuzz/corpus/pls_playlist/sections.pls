[other]
File1=x.wav
[PlayList]
File1=y.wav
