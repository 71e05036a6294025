 C:\OUT.TXT 
