 C:\LOG.TXT 
