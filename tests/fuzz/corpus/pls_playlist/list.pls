[playlist]
NumberOfEntries=3
File2=b.wav
Title2=B
File10=/abs/c.wav
File1=a.wav
Length1=-1
File3=https://x.example/s.mp3
file4 = d.wav 
FileX=no.wav
Version=2
